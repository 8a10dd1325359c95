package ENV is
end package;
