-- Â© JÃ¼rgen (UTF-8), café (Latin-1)
package p is constant s : string := "café"; constant c : character := 'é'; end;
