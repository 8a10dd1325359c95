library ieee;
use ieee.std_logic_1164.all;
entity e3 is
  port (i : in std_ulogic; b : in bit; n : in integer);
end entity;
architecture a of e3 is
  type t1 is ('0', '1');
  function "??" (x : t1) return boolean;
  signal s : bit;
  component comp is
    port (ci : in bit; co : out bit);
  end component;
begin
  process (i, b, n) is
  begin
    if i then null; end if;
    if b then null; end if;
    if n then null; end if;
  end process;
  u1 : s port map (ci => s);
  u5 : comp port map (ci => s);
  g1 : for k in 0 to 3 generate
    constant kk : integer := k;
  begin
    s <= '1' when kk = 1 else '0';
  end generate;
  after_generate : s <= '1' when k = 1 else '0';
  g2 : if n = 1 generate
    constant x : integer := 1;
  begin
  else generate
    constant x : bit := '1';
  begin
  end generate;
end architecture;
