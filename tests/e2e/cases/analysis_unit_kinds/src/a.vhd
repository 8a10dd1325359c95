package P is
end package;

architecture A of P is
begin
end architecture;

entity Q is
end entity;

package body Q is
end package body;
