library Lib_A;
configuration Top_Cfg of Top is
  use work.all ;
  for Structure
    for U_Core : Core use entity Lib_A.Core ( RTL )
      generic map ( N => 4 )
      port map ( clk => clk , q => open ) ;
    end for ;
    -- generated instances
    for Gen ( 1 )
      for all : Leaf use configuration work.Leaf_Cfg ; end for ;
    end for ;
    for U1 , U2 : Stub use open ; end for;
    for others : Other
      use entity work.Other;
      for Behaviour
      end for;
    end for;
  end for ;
end configuration Top_Cfg ;

architecture Bound of Top is
  for U3 : Core use entity work.Core;
  for U4 : Core use entity work.Core ( Fast ) ; end for ;
begin
end;
