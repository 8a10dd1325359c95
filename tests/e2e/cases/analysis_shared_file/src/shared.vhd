package constants is
  constant width : natural := 8
end package;

package constants is
end package;
