library nolib;
use p;
use work.missing.all;
use work.p.missing;
use work.p.all, work.e;
entity e is
end entity;
