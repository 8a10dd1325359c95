-- Declarations of every kind in a package and an architecture.
library ieee;
use ieee.std_logic_1164.all;

package decls is
    constant Width: Natural := 8; -- bus width
    constant c1, c2: integer := 16#FF#;
    signal s_a, s_b: std_logic_vector(Width - 1 downto 0) := (others => '0');


    shared variable counter: natural;
    file log_file: text open write_mode is "log.txt";
    attribute keep: boolean;
    attribute keep of s_a, s_b: signal is true;
    attribute keep of others: constant is false;
    alias lsb: std_logic is s_a(0);
    alias inc is work.util.incr[integer return integer];
    /* a block comment on its own line */
    component adder is
        generic (
            n: positive := 4
        );
        port (
            a , b: in std_logic_vector(n - 1 downto 0);
            sum: out std_logic_vector(n downto 0)
        );
    end component adder;
    component empty_comp
    end component;
    procedure reset(
        signal s: out std_logic
    );
    package inner is new work.generic_pkg generic map (
        size => 4
    );
    use work.other.all;
end package decls;

architecture rtl of top is
    for u1: adder
        use entity work.adder(rtl);
    for all: empty_comp
        use open;
    signal message: string(1 to 5) := "café";
    /* inline */ signal t: bit;
begin
end architecture rtl;
