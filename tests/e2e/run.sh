#!/usr/bin/env bash
# Runs every case folder under tests/e2e/cases against the zevrik binary.
# A case holds `args` (one argument a line, run from the case folder), optionally `env`
# (KEY=VALUE lines), `stdout` (expected, with the case folder's path masked as <CASE>)
# and `status` (expected exit status, 0 when absent). Stderr is compared when the case
# holds `stderr`.
set -uo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
pass=0
fail=0
for dir in "$here"/cases/*/; do
  dir=${dir%/}
  name=$(basename "$dir")
  mapfile -t args < <([ -f "$dir/args" ] && cat "$dir/args")
  envs=()
  [ -f "$dir/env" ] && mapfile -t envs < <(sed "s|<CASE>|$dir|g" "$dir/env")
  out=$(cd "$dir" && env "${envs[@]}" "$exe" "${args[@]}" 2>/tmp/zevrik-e2e-$$.err)
  status=$?
  err=$(cat /tmp/zevrik-e2e-$$.err)
  want_status=0
  [ -f "$dir/status" ] && want_status=$(cat "$dir/status")
  ok=1
  masked=${out//$dir/<CASE>}
  if [ -f "$dir/stdout" ] && [ "$masked" != "$(cat "$dir/stdout")" ]; then
    ok=0
    echo "--- $name: stdout differs"
    diff <(printf '%s\n' "$masked") "$dir/stdout" | head -40
  fi
  if [ -f "$dir/stderr" ] && [ "${err//$dir/<CASE>}" != "$(cat "$dir/stderr")" ]; then
    ok=0
    echo "--- $name: stderr differs"
    diff <(printf '%s\n' "${err//$dir/<CASE>}") "$dir/stderr" | head -40
  fi
  if [ "$status" != "$want_status" ]; then
    ok=0
    echo "--- $name: status $status, expected $want_status"
  fi
  if [ $ok = 1 ]; then pass=$((pass + 1)); else fail=$((fail + 1)); fi
done
rm -f /tmp/zevrik-e2e-$$.err
echo "e2e: $pass passed, $fail failed"
[ $fail = 0 ]
