-- The items of a protected type declaration: pure and impure functions, an attribute
-- specification, a subprogram instance, and the VHDL-2019 generics and private variables.
package counters is
  function ident generic (type t) parameter (x : t) return t;
  attribute cost : integer;
  type counter is protected
    generic (step : natural := 1);
    pure function get return integer;
    impure function next_val return integer;
    attribute cost of get [return integer] : function is 3;
    function same is new ident generic map (t => integer);
    private variable count : integer := 0;
  end protected counter;
end package;

package body counters is
  function ident generic (type t) parameter (x : t) return t is
  begin
    return x;
  end function;

  type counter is protected body
    pure function get return integer is
    begin
      return 0;
    end function;
    impure function next_val return integer is
    begin
      count := same(count + step);
      return count;
    end function;
  end protected body;
end package body;
