package body USED_PKG is
  function twice(x : integer) return integer is
  begin
    return x + missing_too;
  end function;
end package body;
