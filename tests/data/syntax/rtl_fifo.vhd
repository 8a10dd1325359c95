-- A small synchronous FIFO with a register bank built by generate statements.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity fifo is
  generic (
    WIDTH : positive := 8;
    DEPTH : positive := 16;
    REGISTERED_OUTPUT : boolean := true);
  port (
    clk, rst    : in  std_logic;
    wr_en       : in  std_logic;
    wr_data     : in  std_logic_vector(WIDTH - 1 downto 0);
    rd_en       : in  std_logic;
    rd_data     : out std_logic_vector(WIDTH - 1 downto 0);
    full, empty : out std_logic);
begin
  assert DEPTH > 1 report "DEPTH must exceed 1" severity failure;
end entity fifo;

architecture rtl of fifo is
  type mem_t is array (0 to DEPTH - 1) of std_logic_vector(WIDTH - 1 downto 0);
  signal mem              : mem_t;
  signal wr_ptr, rd_ptr   : natural range 0 to DEPTH - 1 := 0;
  signal count            : natural range 0 to DEPTH := 0;
  signal rd_word          : std_logic_vector(WIDTH - 1 downto 0);
  signal state            : std_logic_vector(1 downto 0);

  function next_ptr (p : natural) return natural is
  begin
    if p = DEPTH - 1 then
      return 0;
    end if;
    return p + 1;
  end function next_ptr;

  component sync_cell is
    generic (STAGES : positive := 2);
    port (clk : in std_logic; d : in std_logic; q : out std_logic);
  end component;
begin
  full  <= '1' when count = DEPTH else '0';
  empty <= '1' when count = 0 else '0';

  with std_logic_vector'(full & empty) select
    state <= "10" when "10",
             "01" when "01",
             "00" when others;

  write_proc : process (clk) is
  begin
    if rising_edge(clk) then
      if rst = '1' then
        wr_ptr <= 0;
      elsif wr_en = '1' and count < DEPTH then
        mem(wr_ptr) <= wr_data;
        wr_ptr      <= next_ptr(wr_ptr);
      end if;
    end if;
  end process write_proc;

  count_proc : process (clk)
    variable delta : integer range -1 to 1;
  begin
    if rising_edge(clk) then
      delta := 0;
      if wr_en = '1' and count < DEPTH then
        delta := delta + 1;
      end if;
      if rd_en = '1' and count > 0 then
        delta := delta - 1;
      end if;
      if rst = '1' then
        count  <= 0;
        rd_ptr <= 0;
      else
        count <= count + delta;
        if delta = -1 or (rd_en = '1' and count > 0) then
          rd_ptr <= next_ptr(rd_ptr);
        end if;
      end if;
    end if;
  end process;

  rd_word <= mem(rd_ptr);

  out_reg : if REGISTERED_OUTPUT generate
    process (clk) begin
      if rising_edge(clk) then
        rd_data <= rd_word;
      end if;
    end process;
  else direct : generate
    rd_data <= rd_word;
  end generate out_reg;

  sync_gen : for i in 0 to WIDTH - 1 generate
    signal s : std_logic;
  begin
    cell : component sync_cell
      generic map (STAGES => 3)
      port map (clk => clk, d => wr_data(i), q => s);
  end generate sync_gen;

  sel_gen : case WIDTH generate
    when narrow : 1 to 8 =>
      assert false report "narrow FIFO" severity note;
    when others =>
  end generate;

  guarded_blk : block (rst = '0') is
    port (a : in std_logic; b : out std_logic);
    port map (a => clk, b => open);
  begin
    b <= a;
  end block guarded_blk;

  check : postponed assert not (full = '1' and empty = '1') report "full and empty";
end architecture rtl;
