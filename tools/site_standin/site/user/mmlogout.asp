<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>退出</title></head><body></body></html>
