-- The 2019 additions to std: the assertion counts and the rest of ENV, LINE_VECTOR,
-- the new file open kind and the positioning and state of files.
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
    file data : text;
    variable opened : file_open_status;
  begin
    file_open(data, "data.txt", read_write_mode);
    opened := file_open(data, "other.txt");
    file_seek(data, 0);
    if opened = open_ok and file_state(data) = state_open and file_canseek(data) then
      file_truncate(data, file_position(data, file_origin_end), file_origin_current);
      file_rewind(data);
    end if;
    assert file_mode(data) = read_write_mode and file_size(data) >= 0;
    flush(data);
    file_close(data);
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
