library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
package calls is
  constant u : unsigned(7 downto 0) := to_unsigned(5, 8);
  constant wide : unsigned(15 downto 0) := resize(u, 16);
  constant v : std_logic_vector(7 downto 0) := std_logic_vector(u);
  constant next_u : unsigned(7 downto 0) := u + 1;
  constant count : integer := to_integer(u) + 3;
  function edge (signal clk : std_logic) return boolean;
end package;

package body calls is
  function edge (signal clk : std_logic) return boolean is
    constant rising : boolean := rising_edge(clk);
  begin
    return rising;
  end function;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
package wrong_calls is
  constant u : unsigned(7 downto 0) := to_unsigned(5.0, 8);
  constant i : integer := resize(u, 16);
end package;
