library ieee;
use ieee.fixed_float_types.all;
use ieee.fixed_pkg.all;
use ieee.float_pkg.all;
package styles is
  constant overflow : fixed_overflow_style_type := fixed_overflow_style;
  constant round : fixed_round_style_type := ieee.fixed_pkg.fixed_round_style;
  constant exponent : natural := float_exponent_width;
end package;

library ieee;
use ieee.fixed_pkg.all;
package wrong_styles is
  constant overflow : integer := fixed_overflow_style;
end package;
