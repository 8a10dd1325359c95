entity e is
end entity;

architecture rtl of e is
begin
end architecture;

package p is
end package;

library other;
configuration c1 of other.e2 is
  for rtl
  end for;
end configuration;

configuration c3 of work.p is
  for rtl
  end for;
end configuration;

configuration c4 of p is
  for rtl
  end for;
end configuration;

configuration c5 of work.late is
  for rtl
  end for;
end configuration;

entity late is
end entity;
