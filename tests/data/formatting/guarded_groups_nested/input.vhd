-- Forms that are rare in new code but common in vendor models and older test suites.
package consts is
  constant word   : integer := 16#FF#E2;   -- 65280
  constant ratio  : real := 16#F.F#E1;
  constant eighth : real := 2#1.1#e-2;
  subtype r is ((resolve_fn)) vec_arr;
  group pair is (signal, signal);
  type counter is protected
    use work.helpers.all;
    procedure increment;
  end protected;
  package inner is
    constant k : integer := 1;
  end package inner;
end package consts;

architecture rtl of sram is
  signal dqa : resolved_word bus;
  signal held : resolved_word register := (others => '0');
  disconnect dqa : resolved_word after 5 ns;
  disconnect others : resolved_word after 2 ns;
  group bus_pair : pair (dqa, held);
  attribute timing of bus_pair : group is 1;
  attribute code of '1' : literal is 6;
  signal e : dqa'subtype;
  package pkg1 is
    constant k : integer := 1;
  end package;
  package body pkg1 is
  end package body;
  package pi is new work.gen generic map (n => 1);
begin
  guard_blk : block (en = '1')
    package in_block is
    end package;
  begin
    dqa <= guarded ternary(oe, data, 'Z');
    held <= guarded d when we = '1' else held;
    with sel select held <= guarded a when '0', b when others;
  end block;
  postponed q <= d;
  check : postponed with sel select q <= a when others;
  process
    package in_process is
    end package;
    procedure p is
      package in_procedure is
      end package;
    begin
    end procedure;
  begin
    wait;
  end process;
end architecture rtl;
