entity good is
end entity;
