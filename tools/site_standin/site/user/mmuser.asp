<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>用户</title></head>
<body style="font:12px sans-serif;margin:0;padding:14px 8px;background:#e8f5e9;white-space:nowrap">
<span id="welcome">欢迎您，会员！</span>
<a href="/user/mmfav.asp?qorflagmmuser=zodirezo&amp;x=1&amp;qorflagmmuser=zodirezo">我的收藏</a>
<a id="logout" href="/user/mmuser.asp?act=loginout">退出</a>
</body></html>
