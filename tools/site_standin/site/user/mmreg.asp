<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>注册</title></head>
<body style="font:13px sans-serif;margin:10px;background:#f4fbf4"><h2>会员注册</h2><p>用户名：<input> 密码：<input type="password"></p></body></html>
