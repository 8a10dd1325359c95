architecture A of E is
begin
end architecture;

entity E is
end entity;
