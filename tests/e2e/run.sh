#!/usr/bin/env bash
# Runs every case folder under tests/e2e/cases against the zevrik binary.
# A case holds:
#   args     one argument a line; the program runs from the case folder
#   env      optional KEY=VALUE lines; <CASE> stands for the case folder, <TREE> for the tree below
#   stdout   optional expected standard output, the case folder's path masked as <CASE>
#   stderr   optional expected standard error, masked the same way
#   status   optional expected exit status, 0 when absent
#   program  optional path under a fresh temporary folder (<TREE>) to which the binary is
#            copied and from which it runs, for cases that depend on where the program lives;
#            the case's `tree` folder, when present, is copied into <TREE> first
# Every case runs with HOME set to its own folder and MORVANE_CONFIG unset, unless `env`
# says otherwise, so no file of the person running the tests is read.
set -uo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
err_file=$(mktemp)
pass=0
fail=0

# Masks the current case's folders in a text.
mask() {
  local text=$1
  [ -n "$tree" ] && text=${text//"$tree"/<TREE>}
  printf '%s' "${text//"$dir"/<CASE>}"
}

for dir in "$here"/cases/*/; do
  dir=${dir%/}
  name=$(basename "$dir")
  args=()
  [ -f "$dir/args" ] && mapfile -t args <"$dir/args"

  program=$exe
  tree=""
  if [ -f "$dir/program" ]; then
    tree=$(mktemp -d)
    [ -d "$dir/tree" ] && cp -R "$dir/tree/." "$tree/"
    program="$tree/$(cat "$dir/program")"
    mkdir -p "$(dirname "$program")"
    cp "$exe" "$program"
  fi

  envs=()
  [ -f "$dir/env" ] && mapfile -t envs < <(sed -e "s|<CASE>|$dir|g" -e "s|<TREE>|$tree|g" "$dir/env")
  out=$(cd "$dir" && env -u MORVANE_CONFIG HOME="$dir" "${envs[@]}" "$program" "${args[@]}" 2>"$err_file")
  status=$?
  err=$(cat "$err_file")

  out=$(mask "$out")
  err=$(mask "$err")
  [ -n "$tree" ] && rm -rf "$tree"

  want_status=0
  [ -f "$dir/status" ] && want_status=$(cat "$dir/status")
  ok=1
  if [ -f "$dir/stdout" ] && [ "$out" != "$(cat "$dir/stdout")" ]; then
    ok=0
    echo "--- $name: stdout differs"
    diff <(printf '%s\n' "$out") "$dir/stdout" | head -40
  fi
  if [ -f "$dir/stderr" ] && [ "$err" != "$(cat "$dir/stderr")" ]; then
    ok=0
    echo "--- $name: stderr differs"
    diff <(printf '%s\n' "$err") "$dir/stderr" | head -40
  fi
  if [ "$status" != "$want_status" ]; then
    ok=0
    echo "--- $name: status $status, expected $want_status"
  fi
  if [ $ok = 1 ]; then pass=$((pass + 1)); else fail=$((fail + 1)); fi
done
rm -f "$err_file"
echo "e2e: $pass passed, $fail failed"
[ $fail = 0 ]
