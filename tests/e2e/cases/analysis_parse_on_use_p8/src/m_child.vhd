library ieee;
use ieee.std_logic_1164.all;
use work.z_pkg.all;

entity m_child is
  port (clk : in std_logic; d : in word; q : out word);
end entity m_child;

architecture rtl of m_child is
begin
  copy : process (clk)
  begin
    q <= d;
  end process;

  check : process (d)
  begin
    assert d /= missing_constant report "never";
  end process;
end architecture rtl;

-- The same entity again: a duplicate, reported whether or not anything uses it.
entity m_child is
end entity;
