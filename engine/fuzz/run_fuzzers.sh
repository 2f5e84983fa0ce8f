#!/usr/bin/env bash
# Runs every fuzz target for a fixed time on the committed seeds, with a
# scratch folder for what it finds, and prints the executions reached.
#   run_fuzzers.sh BUILD_DIR SECONDS_PER_TARGET
# Any crash, leak, sanitizer report, time-out (10 s per input) or allocation
# above 512 MiB fails the run.
set -uo pipefail
build=$1
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
passed=0
failed=0
for target in molfile document_file figure png_chunks embedded_document svg_packet \
    session_record opened_file structure_record library smiles; do
  scratch="$build/scratch/$target"
  mkdir -p "$scratch"
  log="$build/$target.log"
  if "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$build/$target-" \
      "$scratch" "$here/corpus/$target" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    echo "fuzz $target: ${runs:-?} executions, no crash"
    passed=$((passed + 1))
  else
    echo "fuzz $target: FAILED (see $log)"
    grep -m5 -E 'ERROR|SUMMARY|Test unit written' "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
