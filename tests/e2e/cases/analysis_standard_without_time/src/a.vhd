use std.standard.all;
use std.standard.BOOLEAN;
library nolib;
entity e is
end entity;
