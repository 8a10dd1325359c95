library ieee;
use ieee.std_logic_1164.all;
use work.z_pkg.all;

entity a_top is
  port (clk : in std_logic; q : out word);
end entity a_top;

architecture rtl of a_top is
  signal count : word;
  signal unused_flag : std_logic;
begin
  child : entity work.m_child port map (clk => clk, d => count, q => q);

  step : process (clk)
  begin
    if rising_edge(clk) then
      count <= increment(count);
    end if;
  end process;
end architecture rtl;
