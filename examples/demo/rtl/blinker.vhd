-- Toggles an LED on every terminal count of the counter.
library ieee;
use ieee.std_logic_1164.all;

entity blinker is
  generic (
    PERIOD : positive := 1_000_000
  );
  port (
    clk : in  std_logic;
    rst : in  std_logic;
    led : out std_logic
  );
end entity blinker;

architecture rtl of blinker is
  signal tick  : std_logic;
  signal state : std_logic := '0';
begin
  timer : entity work.counter
    generic map (PERIOD => PERIOD)
    port map (clk => clk, rst => rst, tick => tick, count => open);

  toggle : process (clk) is
  begin
    if rising_edge(clk) then
      if rst = '1' then
        state <= '0';
      elsif tick = '1' then
        state <= not state;
      end if;
    end if;
  end process toggle;

  led <= state;
-- Deliberate mistake: the end label does not name this architecture.
end architecture behaviour;
