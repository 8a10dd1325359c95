entity alu is
end entity;

architecture rtl of alu is
begin
end architecture;

package util is
end package;

package body util is
end package body;
