-- Shared settings of the blinker design.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package blink_pkg is
  constant COUNTER_WIDTH : positive := 24;
  subtype count_t is unsigned(COUNTER_WIDTH - 1 downto 0);

  function to_count(value : natural) return count_t;
end package blink_pkg;

package body blink_pkg is
  function to_count(value : natural) return count_t is
  begin
    return to_unsigned(value, COUNTER_WIDTH);
  end function to_count;
end package body blink_pkg;
