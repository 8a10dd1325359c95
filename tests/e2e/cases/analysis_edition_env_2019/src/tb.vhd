-- The 2019 additions to std: the assertion counts and the rest of ENV, LINE_VECTOR,
-- and the new file open kind.
use std.env.all;
use std.textio.all;

entity tb is
end entity;

architecture sim of tb is
begin
  process
    variable lines : line_vector(0 to 1);
    variable kind : file_open_kind := read_write_mode;
    variable now_rec : time_record;
    variable dir : directory;
    variable status : dir_open_status;
  begin
    assert GetVhdlAssertCount = 0 report "assertions failed before the start";
    assert GetVhdlAssertCount(ERROR) = 0;
    SetVhdlAssertEnable(WARNING, false);
    now_rec := localtime;
    dir_open(dir, dir_workingdir, status);
    lines(0) := new string'(to_string(now_rec) & dir_separator & getenv("HOME"));
    if IsVhdlAssertFailed or kind /= read_mode then
      finish(1);
    end if;
    ClearVhdlAssert;
    stop;
  end process;
end architecture;
