architecture sim of tb is
begin
  stim : process
    variable v, w : integer;
  begin
    WAIT FOR 10 ns;
    wait on a, b until a = '1' for 1 us;
    wait until rising_edge(clk);
    assert v = 0 report "v is " & integer'image(v) severity error;
    report "starting";  -- trailing note
    v := 1;


    v := w when w > 0 else 0;
    with sel select v := 1 when '0', 2 when others;
    s <= '1' after 5 ns;
    s <= inertial '0';
    with sel select s <= a when '0', b when others;
    s <= force in '1';
    s <= release;
    do_it(v, w => 2);
    if v = 1 then
      v := 2;
    elsif v = 2 then
    else
      null;
    end if;
    case v is
      when 0 | 1 => w := 0;
      when 2 to 5 =>
        w := 1;
      when others => null;
    end case;
    decode : case? sel is when "1-" => w := 3; when others => end case? decode;
    outer : for i in 0 to 3 loop
      inner : while w < i loop
        w := w + 1;
        next inner when w = 2;
        exit outer when w > 9;
      end loop inner;
    end loop outer;
    loop exit; end loop;
    return;
  end process stim;
end architecture sim;
