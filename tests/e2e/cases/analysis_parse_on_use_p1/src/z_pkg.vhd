library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package z_pkg is
  subtype word is std_logic_vector(7 downto 0);
  function increment(value : word) return word;
end package z_pkg;

package body z_pkg is
  function increment(value : word) return word is
  begin
    return std_logic_vector(unsigned(value) + 1);
  end function;
end package body z_pkg;
