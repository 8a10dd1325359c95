-- VHDL-1993's replacement characters: ":" for "#", "%" for the quotes, "!" for "|".
entity replacements is
end entity;

architecture rtl of replacements is
  constant mask : integer := 16:FF:;
  constant half : real := 2:0.1:;
  constant text : string := %100%% sure%;
  constant bits : bit_vector(7 downto 0) := X%A5%;
begin
  process
    variable n : integer := mask;
  begin
    case n is
      when 1 ! 2 => report text;
      when 16:10: => n := 0;
      when others => null;
    end case;
    assert bits /= B%0000_0000% and half < 1.0;
    wait;
  end process;
end architecture;
