-- Runs the blinker with a short period and checks that the LED toggles.
library ieee;
use ieee.std_logic_1164.all;

library rtl;

entity blinker_tb is
end entity blinker_tb;

architecture sim of blinker_tb is
  constant CLK_PERIOD : time := 10 ns;
  signal clk  : std_logic := '0';
  signal rst  : std_logic := '1';
  signal led  : std_logic;
  signal done : boolean := false;
begin
  dut : entity rtl.blinker
    generic map (PERIOD => 4)
    port map (clk => clk, rst => rst, led => led);

  clk <= not clk after CLK_PERIOD / 2 when not done;

  stimulus : process is
  begin
    wait for 3 * CLK_PERIOD;
    rst <= '0';
    wait until led = '1';
    -- Deliberate mistake: the semicolon after the assertion is missing.
    assert led = '1' report "LED did not toggle" severity error
    done <= true;
    wait;
  end process stimulus;
end architecture sim;
