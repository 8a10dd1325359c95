-- Every construct that holds a name, in every kind of design unit. Names declared here
-- start with d_, names that refer to nothing (record element names in constraints,
-- instantiation labels and architectures in configurations) start with n_; every other
-- identifier refers to something and must be offered to a searcher as a reference.

context d_ctx is
  library lib1, lib2;
  use lib1.pkg.all;
  context lib2.ctx2;
end context d_ctx;

library lib3;
context lib3.ctx3;
entity d_ent is
  generic (d_g : natural := g_default; type d_gt; package d_gp is new lib3.gpkg generic map (<>));
  port (d_p1, d_p2 : in std_logic_vector(width - 1 downto 0) := (others => zero);
        d_p3 : out (elem_resolved) rec_t(n_field(0 to high_bound)));
  constant d_k : integer := k_init;
begin
  assert d_k > minimum report "too small" severity warning_level;
end entity d_ent;

architecture d_rtl of ent is
  signal d_s, d_t : resolved bit_vector(0 to n) := (others => '0');
  file d_f : text open read_mode is name_of(d_k);
  type d_e is (d_e1, d_e2, 'x');
  type d_phys is range 0 to 9 units d_fs; d_ps = 1000 fs; d_ns = ps; end units;
  type d_r is record d_a, d_b : t1; d_c : t2(0 to m); end record;
  type d_arr is array (idx range <>, integer range 0 to 3) of el;
  type d_acc is access t3;
  type d_ft is file of t4;
  type d_inc;
  subtype d_st is (elem_res) integer range x'left to x'high;
  type d_pt is protected procedure d_p(d_x : t5); end protected;
  type d_pt is protected body variable d_v : t6; end protected body;
  attribute d_att : string;
  attribute att of sig : signal is str;
  attribute att of fun [t7 return t8] : function is str2;
  alias d_al : bit is s(0);
  alias d_al2 is fun [t9];
  component d_comp is generic (d_g : t10 := g0); port (d_p : in bit := '0'); end component;
  function d_fn generic (type d_gt; function d_gf return r1 is dflt;
                         package d_gp is new lib.gpkg generic map (ga => gb))
    parameter (d_x : t11; file d_ff : text) return t12;
  function d_inst is new gfun [t13] generic map (gc => gd);
  procedure d_pr(d_x : t14) is
    variable d_v : integer;
  begin
    d_l: for d_i in idx2 range 0 to n2 loop
      next d_l when x2'foo(1) = g(fa => d_v + 1 ns);
      d_v := new q'(y);
      sig2 <= reject dly inertial val after dt;
      wait on s3 until c3 for t15;
      exit d_l;
    end loop d_l;
    d_wl: while cond2 loop null; end loop d_wl;
    d_cs: case d_v is when 1 | c4 => null; when others => d_pr(d_x); end case d_cs;
    d_if: if c5 then sig4 <= force v5; elsif c6 then sig4 <= release; else report msg2; end if d_if;
    with sel select sig3 <= v1 when ch1, v2 when others;
    sig5 <= v6 when c7 else v7;
    (agg1, agg2) := rec_value;
    assert cond report msg severity sev;
    report fun2 [t20 return t21]'path_name;
    for d_j in arr'range(dim) loop null; end loop;
    return << signal .top.ext : t16 >>;
  end procedure d_pr;
  package d_i is new lib.q generic map (g1 => h1);
  use lib.pkg2.all;
  for n_u1, n_u2 : comp2 use entity lib.ent2(n_arch) generic map (g2 => h2) port map (p2 => s2);
begin
  d_proc: process (clk, rst) is
    variable d_pv : t17;
  begin
    d_pv := a1;
    ploc(d_pv);
  end process d_proc;
  d_proc2: postponed process (all) begin wait; end process;
  d_blk: block (guard_cond) is
    generic (d_bg : t18);
    generic map (d_bg => bg_actual);
    port (d_bp : in bit);
    port map (d_bp => bp_actual);
    signal d_bs : bit;
  begin
    d_bs <= transport bp2 after dly2;
  end block d_blk;
  d_u1: entity lib.ent3(arch3) generic map (g3 => h3) port map (p3 => s3, p4 => open);
  d_u2: component comp3 port map (s4);
  d_u3: configuration lib.cfg3;
  d_gen: for d_gi in 0 to count generate
    signal d_gs : bit;
  begin
    d_gs <= gsrc(d_gi);
  end generate d_gen;
  d_ifg: if d_alt1: gc1 generate
    d_x1 <= y1;
  end d_alt1;
  elsif gc2 generate
    d_x2 <= y2;
  else d_alt3: generate
    d_x3 <= y3;
  end d_alt3;
  end generate d_ifg;
  d_cg: case gsel generate
    when d_alt4: gch1 | gch2 =>
      d_x4 <= y4;
    when others =>
      d_x5 <= y5;
  end generate d_cg;
  cproc(ca1, cb => cb1);
  postponed assert casrt report cmsg;
  cs1 <= cv1 when cc1 else cv2;
  with csel select cs2 <= cv3 when cch1, cv4 when others;
end architecture d_rtl;

package d_pkg is
  generic (d_pg : pg_t := pg_default);
  constant d_pk : t19 := pk_init;
end package d_pkg;

package body d_pkg is
  constant d_pk : t19 := pk_value;
end package body d_pkg;

package d_pinst is new lib.gpkg2 generic map (pgf => pga);

configuration d_cfg of ent4 is
  use lib.cfg_pkg.all;
  for arch4
    for n_u3 : comp4 use entity lib.ent5(n_arch5) port map (p5 => s5);
      for arch5 end for;
    end for;
    for blk1
      for all : comp5 use configuration lib.cfg6; end for;
    end for;
  end for;
end configuration d_cfg;
