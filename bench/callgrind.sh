#!/usr/bin/env bash
# Instructions per vertex of the module's work through the simulated host, counted by
# callgrind (the same figure however loaded the machine is):
#
#   bench/callgrind.sh [BUILD_DIR] [N]     (default: build/default, 100 x 100 patches)
#
# For each preset: one "AI Go", one preview in the open dialog and one pad-drag event,
# each over a selected mesh of N x N patches; the Ir of the measured work divided by
# the events and the vertices each event visited.
set -euo pipefail
build=${1:-build/default}
n=${2:-100}
profile="$build/bench/bench_profile"
[ -x "$profile" ] || { echo "callgrind.sh: no $profile (build the bench_profile target)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-8s %-9s %12s %10s %14s\n' work preset "Ir/vertex" events "Ir/event"
for work in run preview drag; do
  for preset in jitter tangents centre; do
    info=$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg" \
      "$profile" "$work" "$preset" "$n" 2>"$out/log") ||
      { cat "$out/log" >&2; exit 1; }
    read -r _ vertices _ events <<<"$info"
    total=$(sed -n 's/^summary: //p' "$out/cg")
    printf '%-8s %-9s %12d %10d %14d\n' "$work" "$preset" \
      $((total / events / vertices)) "$events" $((total / events))
  done
done
