#!/usr/bin/env bash
# Runs every hostile-server test alone and reports its wall time and peak memory (RSS),
# so a case that buffers what a server sends shows up as a number, not as a flaky test.
#   bench/hostile_memory.sh [BUILD_DIR] [LIMIT_MIB]      (defaults: build, 256)
# Exits non-zero when a test fails or its peak RSS passes the limit.
set -euo pipefail
BUILD="${1:-build}"
LIMIT_MIB="${2:-256}"
BIN="$BUILD/tests/tests_hostile"
[ -x "$BIN" ] || { echo "no $BIN: build the target tests_hostile first" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

tests=()
suite=""
while IFS= read -r line; do
  if [[ "$line" =~ ^([A-Za-z0-9_/]+)\.(\ |$) ]]; then
    suite="${BASH_REMATCH[1]}"
  elif [[ "$line" =~ ^\ \ ([A-Za-z0-9_/]+) ]]; then
    tests+=("$suite.${BASH_REMATCH[1]}")
  fi
done < <("$BIN" --gtest_list_tests)

status=0
printf '%-70s %8s %10s  %s\n' test seconds "peak MiB" result
for t in "${tests[@]}"; do
  out="$(mktemp)"
  start=$(date +%s.%N)
  # A filter that ran no test must not pass for one that did.
  if /usr/bin/time -f '%M' -o "$out.time" "$BIN" --gtest_filter="$t" >"$out" 2>&1 \
      && grep -q '^\[  PASSED  \] 1 test' "$out"; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  end=$(date +%s.%N)
  kib=$(tail -n 1 "$out.time")
  mib=$((kib / 1024))
  if ((mib > LIMIT_MIB)); then
    result="$result, over ${LIMIT_MIB} MiB"
    status=1
  fi
  printf '%-70s %8.1f %10d  %s\n' "$t" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$mib" "$result"
  [ "$result" = ok ] || tail -n 20 "$out"
  rm -f "$out" "$out.time"
done
exit $status
