--------------------------------------------------------------
-- A file of every kind of design unit and context clause.
--------------------------------------------------------------
library IEEE;
use IEEE.Std_Logic_1164.all;


use ieee.numeric_std.all, work.Util_Pkg.all; -- two packages
context Work.Project_Ctx;

-- the counter entity
entity Counter is
end entity Counter;

architecture RTL of Counter is
    signal Count: unsigned(7 downto 0) := (others => '0');

    /* a block comment */ constant Max: natural := 200;
begin
    Count <= Count + 1 when Count /= Max else (others => '0');
end RTL;

context Project_Ctx is
    library IEEE;
    use ieee.std_logic_1164.all;
end context;

package Util_Pkg is
    generic (
        Width: positive := 8
    );
    constant Zero: std_logic_vector(Width - 1 downto 0) := (others => '0');
end package Util_Pkg;

package body Util_Pkg is
end package body;

library work;
package Util8 is new work.Util_Pkg generic map (
    Width => 8
);

package Empty_Pkg is
end;
-- comments after the last unit

-- stay at the end
