-- A comment may stand between a unit's keyword and its name.
package -- the one the project uses
  used_pkg is
  constant width : integer := 8;
  constant broken : integer := no_such_name;
  function twice(x : integer) return integer;
end package;
