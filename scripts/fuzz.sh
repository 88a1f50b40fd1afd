#!/usr/bin/env bash
# Builds the fuzz targets with clang into out-fuzz/ and runs each for a bounded time
# (FUZZ_SECONDS, 30 by default), all at once, after replaying the inputs that once failed.
# fuzz.sh [TARGET...]: only those targets (bridge_message, command_args, update_manifest).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
cxx="${FUZZ_CXX:-clang++-16}"
cmake -S . -B out-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBEXLOR_FUZZ=ON \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="${cxx/clang++/clang}" >/dev/null
cmake --build out-fuzz --parallel "$(nproc)"

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bridge_message command_args update_manifest)
mkdir -p out-fuzz/logs out-fuzz/crashes
pids=()
for t in "${targets[@]}"; do
  exe="out-fuzz/fuzz/fuzz_$t"
  # Inputs that once failed are kept as regression cases: each must pass before fuzzing.
  shopt -s nullglob
  regressions=(fuzz/regressions/"$t"/*)
  shopt -u nullglob
  if [ ${#regressions[@]} -gt 0 ]; then
    "$exe" "${regressions[@]}" >"out-fuzz/logs/$t.regressions.log" 2>&1 || {
      tail -40 "out-fuzz/logs/$t.regressions.log" >&2
      echo "fuzz_$t: a kept regression case fails again" >&2
      exit 1
    }
  fi
  # New inputs go to the first folder, the build's own; the committed seeds stay as they are.
  mkdir -p "out-fuzz/corpus/$t"
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
    -dict=fuzz/json.dict -artifact_prefix="out-fuzz/crashes/$t-" \
    "out-fuzz/corpus/$t" "fuzz/corpus/$t" >"out-fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    echo "fuzz_$t: no failure in ${seconds}s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "out-fuzz/logs/$t.log" | grep -o '[0-9]*$') runs)"
  else
    failed=1
    tail -60 "out-fuzz/logs/$t.log" >&2
    echo "fuzz_$t FAILED: keep the input named above in fuzz/regressions/$t/ and mend the reader" >&2
  fi
done
exit "$failed"
