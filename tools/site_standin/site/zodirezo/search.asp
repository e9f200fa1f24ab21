<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>搜索结果</title></head>
<body style="font:13px sans-serif;margin:10px;background:#f4fbf4"><h2>搜索结果</h2>
<p id="query"></p><script>document.getElementById('query').textContent = '关键词：' + location.search.substring(1);</script>
<p><a href="/zodirezo/flash/game1.htm">泡泡龙</a></p></body></html>
