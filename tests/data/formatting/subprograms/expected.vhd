package subprograms is
    procedure nop;
    function "and"(
        l , r: logic4
    ) return logic4;
    pure function to_int(
        v: bit_vector
    ) return integer;
    procedure generic_swap
        generic (
            type t
        )
        parameter (
            a , b: inout t
        );
    function add1 is new work.gen.add generic map (
        step => 1
    );
    procedure swap_int is new generic_swap generic map (
        t => integer
    );
end package;

package body subprograms is
    procedure nop is
    begin
    end procedure nop;

    function to_int(
        v: bit_vector
    ) return integer is
        -- the running value
        variable result: integer := 0;
    begin
        for i in v'range loop
            result := result * 2; -- shift
            if v(i) = '1' then
                result := result + 1;
            end if;
        end loop;
        return result;
    end function to_int;
    impure function now_ns return time is
    begin
        return now;
    end;
end package body subprograms;
