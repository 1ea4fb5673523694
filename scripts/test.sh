#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The shipped Windows module and its scenario runner first: the native tests check them.
cmake --preset windows
cmake --build --preset windows
cmake --preset default
cmake --build --preset default
ctest --preset default
# A short run of every fuzz target of the tool's readers, where clang is installed.
if command -v clang++ >/dev/null; then bash scripts/fuzz.sh; fi
