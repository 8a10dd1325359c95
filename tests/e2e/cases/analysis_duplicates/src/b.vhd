entity ALU is
end entity;

architecture RTL of alu is
begin
end architecture;

package body Util is
end package body;
