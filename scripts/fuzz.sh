#!/usr/bin/env bash
# Fuzzes the tool's readers (the fuzz preset: clang with its sanitizers), one target after
# the other, from the starting corpus in fuzz/corpus and the SVG files of tests/data.
#
#   scripts/fuzz.sh            the fixed run the test command makes: every target starts
#                              from the committed corpus with the same random start and
#                              makes a set number of executions, so a clean clone fails or
#                              passes exactly as this machine does
#   scripts/fuzz.sh SECONDS    a search: every target runs SECONDS from a fresh random
#                              start, growing its corpus in build/fuzz/corpus between runs
#
# A crash, a hang or a broken round trip fails the script and leaves the input in
# build/fuzz/; a finding goes into fuzz/corpus once it is fixed, so the fixed run keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-}
# Pango's font map keeps fontconfig's patterns until exit (librsvg measures text with it).
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
# target:corpus:executions of the fixed run (about 20 s each on a quiet machine)
for entry in DocumentJson:document:300000 Record:record:120000 Draws:draws:1200000 \
    DialogScript:dialog:600000 Svg:svg:80000; do
  IFS=: read -r target corpus executions <<<"$entry"
  if [ -n "$seconds" ]; then
    work=build/fuzz/corpus/$corpus
    limits=(-max_total_time="$seconds")
  else
    work=build/fuzz/fixed/$corpus
    rm -rf "$work"
    limits=(-seed=1 -runs="$executions")
  fi
  mkdir -p "$work"
  cp -n fuzz/corpus/"$corpus"/* "$work"/
  if [ "$corpus" = svg ]; then cp -n tests/data/*.svg "$work"/; fi
  log=build/fuzz/$target.log
  if ! build/fuzz/fuzz/Fuzz"$target" "${limits[@]}" -timeout=10 -max_len=65536 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix=build/fuzz/"$target"- \
      "$work" 2>"$log"; then
    tail -40 "$log"
    echo "fuzz: $target failed; the input is in build/fuzz/" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}')
  seconds_taken=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | awk '{print $5}')
  echo "fuzz: $target: $runs executions in ${seconds_taken:-$seconds} s, no failure"
done
