use work.s.all;
package s is
end package;

-- Outside every cycle, but uses a unit stopped by one.
use work.s.all;
package t is
end package;
