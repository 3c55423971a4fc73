#!/usr/bin/env bash
# Installs what is missing (scripts/deps.sh test), builds everything and runs
# every test.
# Usage: scripts/test.sh [build-folder [extra cmake arguments...]]
#        TELVANO_JOBS sets the parallel jobs of the build and of ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" test
build=${1:-$root/build}
shift || true
jobs=${TELVANO_JOBS:-$(nproc)}
cmake -S "$root" -B "$build" -DTELVANO_TESTS=ON "$@"
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs"
