use work.used_pkg.all;
entity chained is
  port (o : out integer := width + not_declared);
end entity;
