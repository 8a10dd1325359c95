LIBRARY ieee; USE ieee.std_logic_1164.ALL;
-- a counter
ENTITY counter IS PORT (clk : IN std_logic; q : OUT natural); END;
ARCHITECTURE rtl OF counter IS BEGIN
  PROCESS (clk) BEGIN IF rising_edge(clk) THEN q <= q + 1; END IF; END PROCESS;
END ARCHITECTURE; -- done
