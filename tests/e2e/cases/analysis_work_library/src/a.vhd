library WORK, Mylib;
library work;
entity e is
end entity;
