package attrs is
  type matrix is array (natural range <>, natural range <>) of bit;
  constant m : matrix(0 to 1, 0 to 1) := (others => (others => '0'));
  signal s : bit;
  constant too_big : integer := m'left(99999999999999999999999);
  constant zero : integer := m'left(0);
  constant n : integer := m'length;
  constant e : boolean := s'delayed(1 ns)'event;
  constant b : bit := m'length;
end package;
