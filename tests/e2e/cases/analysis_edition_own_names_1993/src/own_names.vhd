-- Names that VHDL-2008 added to std, declared by a 1993 design of its own.
package own_names is
  type boolean_vector is array (natural range <>) of boolean;
  type line_vector is array (natural range <>) of integer;
  constant FLUSH : integer := 3;
  function to_string (value : integer) return string;
  function minimum (l, r : integer) return integer;
  procedure justify (s : inout string);
end package;

package body own_names is
  function to_string (value : integer) return string is
  begin
    return integer'image(value);
  end function;

  function minimum (l, r : integer) return integer is
  begin
    if l < r then
      return l;
    end if;
    return r;
  end function;

  procedure justify (s : inout string) is
  begin
    s(s'left) := ' ';
  end procedure;
end package body;

use std.textio.all;
use work.own_names.all;

entity own_names_user is
end entity;

architecture rtl of own_names_user is
  signal flags : boolean_vector(0 to 1);
  signal lines : line_vector(0 to 1);
  constant depth : integer := FLUSH;
begin
  process
    variable s : string(1 to 3);
    variable bits : bit_vector(3 downto 0);
    variable l : line;
    file log : text;
  begin
    justify(s);
    write(l, to_string(minimum(depth, lines(0))));
    writeline(log, l);
    if bits = "0101" and flags(0) then
      report "set";
    end if;
    wait;
  end process;
end architecture;
