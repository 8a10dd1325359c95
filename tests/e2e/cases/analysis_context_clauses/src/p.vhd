package p is
end package;
