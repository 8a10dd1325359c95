-- Configurations of a two-level design: specifications in the architecture, and
-- declarations with block, component and generate configurations.
entity leaf is
  generic (N : natural := 1);
  port (a : in bit; y : out bit);
end entity leaf;

architecture fast of leaf is
begin
  y <= a;
end architecture;

architecture slow of leaf is
begin
  y <= a after 1 ns;
end architecture;

entity top is
  port (a : in bit_vector(0 to 3); y : out bit_vector(0 to 3));
end entity;

architecture struct of top is
  component cell is
    generic (N : natural := 1);
    port (a : in bit; y : out bit);
  end component;
  for u0 : cell use entity work.leaf(fast);
  for others : cell use entity work.leaf(slow) generic map (N => 2);
begin
  u0 : cell port map (a => a(0), y => y(0));
  u1 : cell port map (a(1), y(1));
  g : for i in 2 to 3 generate
    u : cell port map (a => a(i), y => y(i));
  end generate;
end architecture struct;

configuration top_fast of top is
  for struct
    for u0, u1 : cell
      use entity work.leaf(fast);
    end for;
    for g(2)
      for u : cell use entity work.leaf(slow)
        generic map (N => 4);
      end for;
    end for;
    for g(3)
      for all : cell use configuration work.leaf_cfg;
      end for;
    end for;
  end for;
end configuration top_fast;

configuration leaf_cfg of leaf is
  for fast
  end for;
end leaf_cfg;

configuration top_open of work.top is
  use work.all;
  for struct
    for all : cell
      use open;
    end for;
    for g
    end for;
  end for;
end;
