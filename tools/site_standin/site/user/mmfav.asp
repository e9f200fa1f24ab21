<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>我的收藏</title></head>
<body style="font:13px sans-serif;margin:10px;background:#f4fbf4"><h2>我的收藏</h2></body></html>
