-- A missing semicolon: the entity still parses and is analysed.
entity d_kept is
  generic (width : natural := 8)
end entity d_kept;

architecture rtl of d_kept is
begin
end architecture rtl;
