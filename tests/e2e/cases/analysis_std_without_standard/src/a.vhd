use std.standard.all;
use std.env.all;
library nolib;
entity e is
end entity;
