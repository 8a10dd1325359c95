entity broken is
  port (clk : in bit)
end entity;
