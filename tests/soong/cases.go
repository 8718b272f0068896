package main

func checkBrokenCopies(bp []byte, opts options) bool { return true }
