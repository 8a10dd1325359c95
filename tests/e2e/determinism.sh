#!/usr/bin/env bash
# Runs one generated project of many units, with cycles and other diagnostics among them,
# 20 times on one thread and 20 times on eight: every run must print the same report and end
# with the same status, whichever thread analysed which unit first.
set -uo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/installed/std" "$work/src" "$work/other"
cat >"$work/installed/morvane.toml" <<'T'
[libraries.std]
files = ["std/*.vhd"]
is_third_party = true
T
cat >"$work/installed/std/standard.vhd" <<'T'
package STANDARD is
  type BOOLEAN is (FALSE, TRUE);
  type BIT is ('0', '1');
  type CHARACTER is (NUL, ' ', 'a');
  type SEVERITY_LEVEL is (NOTE, WARNING, ERROR, FAILURE);
  type INTEGER is range -2147483648 to 2147483647;
  type REAL is range -1.0E308 to 1.0E308;
  type TIME is range -9223372036854775807 to 9223372036854775807
    units
      fs;
    end units;
  subtype NATURAL is INTEGER range 0 to INTEGER'HIGH;
  type STRING is array (NATURAL range <>) of CHARACTER;
  type BOOLEAN_VECTOR is array (NATURAL range <>) of BOOLEAN;
  type BIT_VECTOR is array (NATURAL range <>) of BIT;
  type FILE_OPEN_KIND is (READ_MODE, WRITE_MODE, APPEND_MODE);
  type FILE_OPEN_STATUS is (OPEN_OK, STATUS_ERROR, NAME_ERROR, MODE_ERROR);
end package;
T
cat >"$work/project.toml" <<'T'
[libraries.mylib]
files = ["src/*.vhd"]

[libraries.other]
files = ["other/*.vhd"]
T

# 30 files of 8 packages, each using the next one of its file and one of the next file, and
# an entity with an architecture using the file's first package, with findings of both lints.
files=30
for ((f = 0; f < files; f++)); do
  {
    for ((u = 0; u < 8; u++)); do
      [ $u -lt 7 ] && echo "use work.p${f}_$((u + 1)).all;"
      [ $f -lt $((files - 1)) ] && echo "use work.p$((f + 1))_$u.all;"
      printf 'package p%d_%d is\nend package;\n\n' "$f" "$u"
    done
    printf 'use work.p%d_0.all;\nentity e%d is\nend entity;\n\n' "$f" "$f"
    # Errors of expressions and of overload resolution, an unused signal, and a process that
    # misses one signal and lists one it never reads, in every architecture.
    printf 'architecture rtl of e%d is\n  signal s : integer;\n  signal spare, a, b, c, y : bit;\n' "$f"
    printf '  function f (x : integer) return integer;\n  function f (x : integer) return bit;\n'
    printf 'begin\n  s <= 1.5;\n  assert f(2) = f(3);\n'
    printf '  process (a, b)\n  begin\n    y <= a and c;\n  end process;\nend architecture;\n'
  } >"$work/src/f$f.vhd"
done
# A ring of three packages in three files, a package using itself, units using those, a
# missing unit, library clauses and an architecture before its entity.
printf 'use work.r2.all;\npackage r1 is\nend package;\n' >"$work/src/r1.vhd"
printf 'use work.r3.all;\npackage r2 is\nend package;\n' >"$work/src/r2.vhd"
printf 'use work.r1.all;\npackage r3 is\nend package;\n' >"$work/src/r3.vhd"
cat >"$work/src/misc.vhd" <<'T'
use work.s.all;
package s is
end package;

use work.s.all, work.r2.all, work.p0_0.all;
package uses_cycles is
end package;

library WORK, nolib, other;
use work.missing.all;
use other.q.all;
entity late is
end entity;

architecture a of early is
begin
end architecture;

entity early is
end entity;
T
printf 'use mylib.p3_3.all;\npackage q is\nend package;\n' >"$work/other/q.vhd"
printf 'library mylib;\nuse mylib.r1.all;\npackage q2 is\nend package;\n' >"$work/other/q2.vhd"
# A generic package, its instances and their misuse in the other library.
cat >"$work/other/instances.vhd" <<'T'
package gp is
  generic (type t);
  signal v : t;
  function id (x : t) return t;
end package;
package inst is new work.gp generic map (t => integer);
use work.inst.all;
entity user is
end entity;
architecture a of user is
  function id2 is new id;
begin
  v <= 'a';
  v <= id(1.5);
end architecture;
T

run() {
  (cd "$work" && "$exe" -l installed -c project.toml -p "$1" 2>&1; echo "status $?")
}
expected=$(run 1)
for wanted in "Found circular dependency" "No primary unit 'missing' within library 'mylib'" \
  "ambiguous use of operator" "does not match integer type" "does not denote an uninstantiated subprogram" \
  "Unused declaration of signal 'spare'" "The signal 'c' is not read in the sensitivity list" \
  "Signal is never read in the process"; do
  if [[ $expected != *"$wanted"* ]]; then
    echo "determinism: the project does not give the diagnostics it is made for ($wanted):"
    echo "$expected" | head -40
    exit 1
  fi
done
for threads in 1 8; do
  for ((n = 0; n < 20; n++)); do
    got=$(run $threads)
    if [ "$got" != "$expected" ]; then
      echo "determinism: run $n with -p $threads differs from the first run with -p 1"
      diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") | head -40
      exit 1
    fi
  done
done
echo "determinism: 40 runs, one report ($(printf '%s\n' "$expected" | grep -c '^error') errors, $(printf '%s\n' "$expected" | grep -c '^warning') warnings)"
