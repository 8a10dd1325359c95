use work.c2.all;
package c1 is
end package;

use work.c3.all;
package c2 is
end package;

use work.c1.all;
package c3 is
end package;
