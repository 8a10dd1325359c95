-- A free-running counter with a synchronous reset and a terminal-count pulse.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

use work.blink_pkg.all;

entity counter is
  generic (
    PERIOD : positive := 1_000_000
  );
  port (
    clk   : in  std_logic;
    rst   : in  std_logic;
    tick  : out std_logic;
    count : out count_t
  );
end entity counter;

architecture rtl of counter is
  signal value : count_t := (others => '0');
begin
  step : process (clk) is
  begin
    if rising_edge(clk) then
      tick <= '0';
      if rst = '1' or value = to_count(PERIOD - 1) then
        value <= (others => '0');
        tick  <= not rst;
      else
        value <= value + 1;
      end if;
    end if;
  end process step;

  count <= value;
end architecture rtl;
