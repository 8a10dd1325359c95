package o1 is
end package;
entity o2 is
end entity;
