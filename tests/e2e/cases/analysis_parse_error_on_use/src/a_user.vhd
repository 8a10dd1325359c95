use work.b_broken.all;

entity a_user is
end entity a_user;

architecture rtl of a_user is
  constant c : integer := limit;
begin
end architecture rtl;
