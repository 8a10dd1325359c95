architecture rtl of X is
begin
end architecture;
