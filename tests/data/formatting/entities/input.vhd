library ieee; use ieee.std_logic_1164.all;

entity Fifo is
  Generic (
    DEPTH : Positive := 16 ;  -- entries
    constant WIDTH: natural:=8;
    type Element_T;
    function To_Str ( x : Element_T ) return string is <> ;
    package Math is new work.math_pkg generic map ( <> )
  ) ;
  PORT (
    -- clock and reset
    clk , rst : in std_logic ;

    Data_In  : in  std_logic_vector ( WIDTH-1 downto 0 ) ;
    Data_Out : out std_logic_vector ( WIDTH - 1 DOWNTO 0 ) ;
    shared_line : inout std_logic BUS := 'Z';
    file Log : text;
    Full,Empty:buffer boolean
  ) ;
  constant Half : natural := DEPTH / 2 ;
begin
  assert DEPTH > 1 report "depth too small" severity FAILURE ;
end Fifo;

entity No_Ports is end;
