-- A word at file level that starts no unit: the file gives no unit at all.
package b_broken is
  constant limit : integer := 4;
end package b_broken;

begin

entity c_after is
end entity c_after;
