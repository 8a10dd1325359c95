-- Forms of VHDL-2008 that analyse without a diagnostic: expanded names with an operator
-- symbol as prefix, a generic-mapped package, an attribute of a character literal,
-- incremental binding, matching selected assignments, slices by a subtype indication,
-- type attributes of indexed names and inertial actuals.
package ops is
  type pair is record
    v : integer;
  end record;
  function "+"(a, b : pair) return pair;
end package;

package body ops is
  function "+"(a, b : pair) return pair is
    variable sum : integer;
  begin
    "+".sum := "+".a.v + "+".b.v;
    return (v => sum);
  end function;
end package body;

package sized is
  generic (n : integer);
  generic map (n => 4);
  constant width : integer := n;
end package;

package lits is
  type digit is ('0', '1');
  attribute code : string;
  attribute code of '1' [return digit] : literal is "one";
end package;

package lit_users is
  constant one_length : integer := work.lits.'1''code'length;
end package;

library ieee;
use ieee.std_logic_1164.all;

entity leaf is
  generic (w : integer := 1);
  port (a : in std_ulogic; b : out std_ulogic);
end;

architecture rtl of leaf is
begin
  b <= a when w > 0 else '0';
end;

library ieee;
use ieee.std_logic_1164.all;
use work.ops.all;
use work.sized.all;
use work.lit_users.all;

entity top is
end;

architecture a of top is
  component leaf is
    generic (w : integer := 1);
    port (a : in std_ulogic; b : out std_ulogic);
  end component;
  for u : leaf use entity work.leaf(rtl);
  type words is array (integer range <>) of std_ulogic_vector(3 downto 0);
  signal mem : words(0 to 3);
  signal first : mem(0)'subtype;
  signal elem : mem'element;
  signal part : words(0 to 0);
  signal sel : std_ulogic_vector(1 downto 0);
  signal x, y, z, m : std_ulogic;
begin
  u : leaf port map (a => inertial x and y, b => z);
  with sel select? m <= '1' when "1-", '0' when others;
  part <= mem(integer range 0 to 0);
  first <= mem(1);
  elem <= first;
  process (sel, x) is
    variable p : pair := (v => width + one_length);
  begin
    with sel select? y <= x when "1-", '0' when others;
    case? sel is
      when "1-" => p := p + p;
      when others => null;
    end case?;
  end process;
end;

configuration cfg of top is
  for a
    for u : leaf
      generic map (w => 8);
    end for;
  end for;
end configuration;
