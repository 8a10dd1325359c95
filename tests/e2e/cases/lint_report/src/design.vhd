library ieee;
use ieee.std_logic_1164.all;

entity counter is
  port (
    clk, rst : in std_logic;
    a, b, c  : in std_logic;
    unread   : in std_logic;
    y        : out std_logic
  );
end entity;

architecture rtl of counter is
  signal idle : std_logic;
  signal q : std_logic;

  component leaf is
    port (i : in std_logic; o : out std_logic);
  end component;

  procedure drive(signal target : out std_logic; bit_in : std_logic; extra : natural) is
  begin
    target <= bit_in;
  end procedure;
begin
  clocked : process (clk, rst)
  begin
    if rst = '1' then
      q <= '0';
    elsif clk'event and clk = '1' then
      q <= a;
    end if;
  end process;

  missing_one : process (a)
  begin
    y <= a and b;
  end process;

  missing_two : process (a)
  begin
    y <= c or a or b;
  end process;

  superfluous : process (a, b)
  begin
    drive(y, a, 1);
  end process;

  everything : process (all)
  begin
    y <= a xor b xor q;
  end process;
end architecture;

architecture other of counter is
begin
  y <= unread;
end architecture;
