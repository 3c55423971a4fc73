#!/usr/bin/env bash
# Installs what building needs, builds the library, the example host and the
# fixture writer, and reads a session file with the example (a generated
# sample when none is given). Build output goes to build/run.log, shown only
# when a step fails.
# Usage: scripts/run.sh [session-file]      TELVANO_JOBS sets the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
log="$build/run.log"
jobs=${TELVANO_JOBS:-$(nproc)}
mkdir -p "$build"
: >"$log"

step() {
    local what=$1
    shift
    echo "== $what"
    if ! "$@" >>"$log" 2>&1; then
        echo "failed: $what; the end of $log follows" >&2
        tail -n 60 "$log" >&2
        exit 1
    fi
}

step "checking the packages for building (scripts/deps.sh run)" bash "$root/scripts/deps.sh" run
step "configuring in $build" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVANO_TESTS=OFF \
    -DTELVANO_EXAMPLES=ON
step "building libTelvano, the example host and the fixture writer (log: $log)" \
    cmake --build "$build" -j"$jobs" --target Telvano telvano_example make_sample
file=${1:-}
if [ -z "$file" ]; then
    mkdir -p "$build/sample"
    file="$build/sample/sample.jvq"
    step "writing a sample session to $file" "$build/tests/fixtures/make_sample" "$file"
fi
echo "== reading $file with $build/examples/telvano_example"
exec "$build/examples/telvano_example" "$file"
