-- A self-checking testbench for the FIFO (VHDL-2008).
library ieee;
context ieee.ieee_std_context;
use std.env.all;

entity fifo_tb is
end entity;

architecture sim of fifo_tb is
  constant PERIOD : time := 10 ns;
  signal clk      : std_logic := '0';
  signal rst      : std_logic := '1';
  signal wr_en, rd_en, full, empty : std_logic := '0';
  signal wr_data, rd_data : std_logic_vector(7 downto 0);
  signal done     : boolean := false;

  procedure tick (signal c : in std_logic; n : positive := 1) is
  begin
    for i in 1 to n loop
      wait until rising_edge(c);
    end loop;
  end procedure;
begin
  clk <= not clk after PERIOD / 2 when not done else '0';

  dut : entity work.fifo(rtl)
    generic map (WIDTH => 8, DEPTH => 4)
    port map (
      clk => clk, rst => rst,
      wr_en => wr_en, wr_data => wr_data,
      rd_en => rd_en, rd_data => rd_data,
      full => full, empty => empty);

  stimulus : process
    variable expected : unsigned(7 downto 0);
  begin
    rst <= '1';
    tick(clk, 2);
    rst <= '0';
    for i in 0 to 3 loop
      wr_en   <= '1';
      wr_data <= std_logic_vector(to_unsigned(i * 3, 8));
      tick(clk);
    end loop;
    wr_en <= '0';
    assert full = '1' report "FIFO should be full" severity error;
    for i in 0 to 3 loop
      rd_en <= '1';
      tick(clk);
      expected := to_unsigned(i * 3, 8);
      case? rd_data is
        when "--------" => null;
      end case?;
      assert unsigned(rd_data) = expected
        report "read " & to_hstring(rd_data) & ", expected " & to_hstring(expected)
        severity error;
    end loop;
    rd_en <= '0';
    done  <= true;
    report "test done";
    stop;
    wait;
  end process stimulus;

  watchdog : process is
  begin
    wait for 100 us;
    assert done report "timeout" severity failure;
    wait;
  end process;

  monitor : process (all) is
    alias dut_count is << signal .fifo_tb.dut.count : natural >>;
  begin
    if dut_count > 4 then
      report "count out of range: " & integer'image(dut_count) severity warning;
    end if;
  end process monitor;

  peek : << signal .fifo_tb.dut.empty : std_logic >> <= '0' when rst = '1' else unaffected;
end architecture sim;
