package first_pkg is
  constant c : integer := undeclared_in_first;
end package;
