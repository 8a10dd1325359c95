package util is
  constant width : natural := 8;
  constant limit : natural;
  function double(x : natural) return natural;
  procedure no_body(value : natural);
end package;

package body util is
  constant limit : natural := 10;
  constant scratch : natural := 3;

  function double(x : natural) return natural is
    variable spare : natural;
  begin
    return x + x;
  end function;
end package body;
