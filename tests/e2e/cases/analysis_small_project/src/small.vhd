library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use std.textio.all;
use std.env.all;
entity small is
  port (clk : in std_logic; q : out unsigned(7 downto 0));
end entity;
architecture rtl of small is
  signal count : unsigned(7 downto 0) := (others => '0');
begin
  process (clk) is
    file f : text open read_mode is "x";
    variable l : line;
    variable n : integer;
  begin
    if rising_edge(clk) then
      count <= count + 1;
      if not endfile(f) then
        readline(f, l);
        read(l, n);
        write(l, string'("value "));
        write(l, n);
        writeline(output, l);
      end if;
      if count = 255 then
        report "done" severity note;
        stop;
      end if;
    end if;
  end process;
  q <= count;
end architecture;
