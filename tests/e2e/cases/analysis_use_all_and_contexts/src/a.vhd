package body pb is
end package body;

package pb is
end package;

package g is
  generic (n : integer);
end package;

entity e is
end entity;

context ctx is
  library other;
  use other.all;
end context;

library other;
use other.all;
use work.all;
use mylib.all;
context work.pb;
context work.ctx;
use work.g.all;
use work.e.all;
use work.e;
use o1.x;
package user is
end package;
