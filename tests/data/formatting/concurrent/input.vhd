architecture rtl of top is
  signal a, b, c, sel, clk, rst, en, y : std_logic;
begin
  -- simple and conditional assignments
  y <= a and b;
  c <= a when sel = '1' else b when en = '1' else '0';


  with sel select y <= a when '0', b when others;
  b <= transport a after 2 ns, not a after 4 ns;
  c <= reject 1 ns inertial a;
  postponed assert a = b report "mismatch" severity warning;
  check_proc(a, b);
  postponed check_proc(c);

  reg : PROCESS (clk, rst) IS
    variable v : std_logic;
  BEGIN
    if rst = '1' then
      y <= '0';
    elsif rising_edge(clk) then
      y <= v;
    end if;
  END PROCESS reg;
  comb : process (all) begin y <= a; end process;
  postponed process begin wait on a; end postponed process;

  u1 : entity work.adder(rtl)
    generic map (n => 4)
    port map (a => a, b => b, sum => open);
  u2 : adder port map (a, b, c);
  u3 : component empty_comp;

  blk : block (en = '1') is
    signal t : std_logic;
  begin
    t <= a;
  end block blk;

  gen_for : for i in 0 to 3 generate
    signal x : std_logic;
  begin
    x <= a;
  end generate gen_for;
  gen_if : if first : en = '1' generate
    y <= a;
  end first;
  elsif en = '0' generate
    y <= b;
  else generate
    y <= c;
  end generate gen_if;
  gen_case : case sel generate
    when one : '1' => y <= a;
    when others => y <= b;
  end generate gen_case;
end architecture rtl;
