package twice_pkg is
end package;
