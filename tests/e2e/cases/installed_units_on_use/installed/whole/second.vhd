package second_pkg is
  constant d : boolean := 1;
end package;
