entity counter is
  generic (type t)
end entity;
