-- A counter written against the Synopsys packages that tools file under ieee.
library ieee;
use ieee.std_logic_1164.all;
use ieee.std_logic_arith.all;
use ieee.std_logic_unsigned.all;
use ieee.std_logic_misc.all;

entity counter is
  port (
    clk   : in  std_logic;
    count : out std_logic_vector(7 downto 0);
    any   : out std_logic
  );
end entity;

architecture rtl of counter is
  signal value : std_logic_vector(7 downto 0) := (others => '0');
begin
  process (clk)
  begin
    if rising_edge(clk) then
      value <= value + 1;
    end if;
  end process;
  count <= value;
  any <= or_reduce(value) and not and_reduce(conv_std_logic_vector(3, 2));
end architecture;
