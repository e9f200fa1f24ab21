<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>收藏</title></head><body></body></html>
