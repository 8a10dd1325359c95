library vendor;
use vendor.used_pkg.all;
library whole;
use whole.all;

entity top is
  port (o : out integer := width);
end entity;

architecture rtl of top is
begin
  inst: entity vendor.chained;
end architecture;
