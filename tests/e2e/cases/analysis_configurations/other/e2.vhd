entity e2 is
end entity;
