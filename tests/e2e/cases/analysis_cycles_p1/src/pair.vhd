use work.b.all;
package a is
end package;

use work.a.all;
package b is
end package;
