#!/usr/bin/env bash
# Installs what is missing, builds the library and the example host program,
# and reads a session file with it (a generated sample when none is given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
cmake --install "$build" --prefix "$build/install" >/dev/null
file=${1:-}
if [ -z "$file" ]; then
    mkdir -p "$build/sample"
    file="$build/sample/sample.jvq"
    if [ -x "$build/tests/fixtures/make_sample" ]; then
        "$build/tests/fixtures/make_sample" "$file"
    fi
fi
exec "$build/examples/telvano_example" "$file"
