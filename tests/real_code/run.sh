#!/usr/bin/env bash
# Analyses real VHDL nobody here wrote as libraries of a project, every code on and nothing
# marked third-party: Debian's ghdl-common sources of the IEEE and Synopsys packages, std.env
# and UPF, each under the edition it is written for, beside the shipped std. Passes when the
# run prints no error and exits 0; the lints' warnings about what these sources declare and
# never use are true, and only counted.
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

cat >"$work/v2008.toml" <<TOML
standard = "2008"
[libraries.std]
files = ["$repo/vhdl_libraries/std/*.vhd"]
[libraries.ieee]
files = ["$src/ieee2008/*.vhdl", "$src/synopsys/v08/*.vhdl"]
[libraries.ghdl_env]
files = ["$src/std/env.vhdl", "$src/std/env-body.vhdl"]
[libraries.upf]
files = ["$src/upf/*.vhdl"]
TOML

cat >"$work/v1993.toml" <<TOML
standard = "1993"
[libraries.std]
files = ["$repo/vhdl_libraries/std/*.vhd"]
[libraries.ieee]
files = ["$src/ieee/v93/*.vhdl", "$src/ieee/math_*.vhdl", "$src/synopsys/*.vhdl"]
TOML

failed=0
for config in v2008 v1993; do
  for threads in 1 8; do
    out=$("$exe" -p "$threads" -c "$work/$config.toml" 2>&1)
    status=$?
    errors=$(printf '%s\n' "$out" | grep -cE '^error')
    if [ "$status" -ne 0 ] || [ "$errors" -ne 0 ]; then
      echo "--- $config with $threads threads: status $status"
      printf '%s\n' "$out"
      failed=1
    else
      echo "ok $config with $threads threads ($(printf '%s\n' "$out" | grep -cE '^warning') warnings)"
    fi
  done
done
exit $failed
