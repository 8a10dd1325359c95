package unused_pkg is
  constant broken : integer := nowhere;
end package;

entity unused_entity is
end entity;

architecture rtl of unused_entity is
  signal s : integer := also_nowhere;
begin
end architecture;
