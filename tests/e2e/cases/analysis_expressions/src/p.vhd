package literals is
  constant wide : bit_vector(7 downto 0) := 8X"1FF";
  constant digits : bit_vector := D"12A";
  constant fits : bit_vector(7 downto 0) := 8X"0FF";
  constant z : bit := 'Z';
  constant count : integer := 1 + 1.0;
  constant ok : integer := -2 * (3 + 4);
  constant int : integer := real'(1.5);
end package;
