#!/usr/bin/env bash
# Builds the fuzz targets of the tool's readers (the fuzz preset: clang with its
# sanitizers) and runs each for SECONDS (default 60), one after the other, from the starting
# corpus in fuzz/corpus and the SVG files of tests/data. Prints each target's executions;
# a crash, a hang or a broken round trip fails the script and leaves the input in
# build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
for pair in DocumentJson:document Record:record Draws:draws DialogScript:dialog Svg:svg; do
  target=${pair%%:*}
  corpus=${pair##*:}
  work=build/fuzz/corpus/$corpus
  mkdir -p "$work"
  cp -n fuzz/corpus/"$corpus"/* "$work"/
  if [ "$corpus" = svg ]; then cp -n tests/data/*.svg "$work"/; fi
  log=build/fuzz/$target.log
  if ! build/fuzz/fuzz/Fuzz"$target" -max_total_time="$seconds" -timeout=10 -max_len=65536 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=build/fuzz/"$target"- \
      "$work" 2>"$log"; then
    tail -40 "$log"
    echo "fuzz: $target failed; the input is in build/fuzz/" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}')
  echo "fuzz: $target: $runs executions in $seconds s, no failure"
done
