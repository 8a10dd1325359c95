package types is
    type state_t is (Idle, Busy, Done);
    type single is (only);
    type bits is ('0', '1', 'Z');
    type small_int is range 0 to 255;
    type ratio is range -1.0 to 1.0;
    type distance is range 0 to 1E9
        units
            nm; -- base unit
            um = 1000 nm;
            mm = 1000 um;
        end units distance;
    type word_array is array (natural range <>) of std_logic_vector(31 downto 0);
    type matrix is array (0 to 3, 0 to 3) of integer;
    type word_ptr is access word_array;
    type int_file is file of integer;
    type node;
    type node_ptr is access node;
    type node is record
        value: integer; -- payload
        next_node: node_ptr;
    end record node;
    type pair is record
        a, b: bit;
    end record;
    subtype byte is std_logic_vector(7 downto 0);
    subtype digit is integer range 0 to 9;
    subtype resolved_bit is resolved std_ulogic;
    type counter_t is protected
        procedure increment(
            by: natural
        );
        impure function value return natural;
    end protected counter_t;
end package types;

package body types is
    type counter_t is protected body
        variable count: natural := 0;

        procedure increment(
            by: natural
        ) is
        begin
            count := count + by;
        end procedure;
        impure function value return natural is
        begin
            return count;
        end function value;
    end protected body counter_t;
    type empty_t is protected body
    end protected body;
end package body types;
