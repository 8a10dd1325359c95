#!/usr/bin/env bash
# Analyses real VHDL nobody here wrote, every code on and nothing marked third-party: every
# library of the shipped installed-library file under each edition (the shipped std and
# Debian's ghdl-common sources of the IEEE and Synopsys packages the file names), and, under
# 2008, ghdl-common's std.env and UPF as libraries of their own; then the IEEE and Synopsys
# sources once more as a project's own library beside the installed ieee, under 1993 and 2008. The installed-library file is
# read from a copy that marks nothing third-party, so the test follows whatever the shipped
# file names. Passes when no run prints an error and every run exits 0; the lints' warnings
# about what these sources declare and never use are true, and only counted.
set -uo pipefail
exe=$1
repo=$(cd "$(dirname "$0")/../.." && pwd)
src=/usr/lib/ghdl/src
if [ ! -d "$src/ieee2008" ]; then
  echo "real-code: $src not installed (package ghdl-common); skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The shipped file's relative patterns are taken from its folder: the copy sits beside a link
# to the shipped std.
mkdir "$work/installed"
ln -s "$repo/vhdl_libraries/std" "$work/installed/std"
sed 's/^is_third_party = true$/is_third_party = false/' "$repo/vhdl_libraries/morvane.toml" \
  >"$work/installed/morvane.toml"
if grep -q 'is_third_party = true' "$work/installed/morvane.toml"; then
  echo "real-code: a library of the installed-library file is still third-party"
  exit 1
fi

for standard in 1993 2008 2019; do
  printf 'standard = "%s"\n[libraries]\n' "$standard" >"$work/v$standard.toml"
done
cat >>"$work/v2008.toml" <<TOML
[libraries.ghdl_env]
files = ["$src/std/env.vhdl", "$src/std/env-body.vhdl"]
[libraries.upf]
files = ["$src/upf/*.vhdl"]
TOML

cat >"$work/own1993.toml" <<TOML
standard = "1993"
[libraries.ieee_copy]
files = ["$src/ieee/v93/*.vhdl", "$src/ieee/math_*.vhdl", "$src/synopsys/*.vhdl"]
TOML
cat >"$work/own2008.toml" <<TOML
standard = "2008"
[libraries.ieee_copy]
files = ["$src/ieee2008/*.vhdl", "$src/synopsys/std_logic_arith.vhdl", "$src/synopsys/std_logic_signed.vhdl",
         "$src/synopsys/std_logic_unsigned.vhdl", "$src/synopsys/v08/*.vhdl"]
TOML

failed=0
for config in v1993 v2008 v2019 own1993 own2008; do
  for threads in 1 8; do
    out=$("$exe" -p "$threads" -l "$work/installed" -c "$work/$config.toml" 2>&1)
    status=$?
    errors=$(printf '%s\n' "$out" | grep -cE '^error')
    files=$(printf '%s\n' "$out" | grep -c 'Loaded Installation')
    if [ "$status" -ne 0 ] || [ "$errors" -ne 0 ] || [ "$files" -ne 1 ]; then
      echo "--- $config with $threads threads: status $status"
      printf '%s\n' "$out"
      failed=1
    else
      echo "ok $config with $threads threads ($(printf '%s\n' "$out" | grep -cE '^warning') warnings)"
    fi
  done
done
exit $failed
