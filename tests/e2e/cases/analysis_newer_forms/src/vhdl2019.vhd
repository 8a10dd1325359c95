-- Forms of VHDL-2019 that analyse without a diagnostic: a named return subtype, sequential
-- block statements and type attributes of 2019 as type marks.
package named_return is
  function ones(n : natural) return rv of bit_vector;
end package;

package body named_return is
  function ones(n : natural) return rv of bit_vector is
    variable result : rv;
  begin
    result := (others => '1');
    return result;
  end function;
end package body;

package kinds is
  type int_ptr is access integer;
  type ints8 is array (0 to 7) of integer;
  constant k : int_ptr'designated_subtype := 1;
  constant first_index : ints8'index := 0;
end package;

use work.kinds.all;

entity blocks is
end entity;

architecture a of blocks is
  signal s : ints8;
  signal count : integer;
begin
  process (s) is
    variable total : integer := 0;
  begin
    outer : for i in s'range loop
      sum : block is
        variable e : s'element;
        variable at_index : ints8'index;
      begin
        e := s(i) + k;
        at_index := i;
        total := total + e + at_index;
        exit outer when total > 100;
      end block sum;
    end loop outer;
    block
      constant limit : integer := 10;
    begin
      inner : block
      begin
        if total > limit then
          total := limit;
        end if;
      end block;
    end block;
    count <= total;
  end process;
end architecture;
