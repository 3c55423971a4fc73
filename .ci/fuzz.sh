#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# in their own build folder, replays every committed input that once found a fault,
# then runs each target for a bounded time from seeds made by the fixture writer.
#
#   .ci/fuzz.sh [seconds-per-target]      default 60; or TELVANO_FUZZ_SECONDS
#   TELVANO_FUZZ_TARGETS="fuzz_jvq"       run only these targets (default: all eight; one
#                                         that is not built fails the run)
#   TELVANO_FUZZ_BUILD=/path              build folder (default build-fuzz)
#   TELVANO_FUZZ_KNOWN="text"             look past results of a known, unfixed fault holding this text
#
# A finding is saved under <build>/fuzz-findings/<target>/ and fails the run. Commit
# it under tests/fuzz/corpus/<target>/ (replayed by every run from then on) and give
# it a regression test in tests/robust/. The working corpus stays in <build>/fuzz-corpus/,
# so later runs go on from where earlier ones stopped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TELVANO_FUZZ_BUILD:-$root/build-fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)
secs=${1:-${TELVANO_FUZZ_SECONDS:-60}}
targets=${TELVANO_FUZZ_TARGETS:-"fuzz_jvq fuzz_jvz fuzz_unit_profile fuzz_mvq fuzz_kzw fuzz_hzt fuzz_formula fuzz_settings"}
jobs=${TELVANO_FUZZ_JOBS:-4}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVANO_FUZZ=ON \
    -DTELVANO_BENCH=OFF -DTELVANO_EXAMPLES=OFF >/dev/null
seeder=""
if [ -d "$build/tests/fuzz/CMakeFiles/fuzz_make_seeds.dir" ]; then
    seeder=fuzz_make_seeds  # present once the fixture writer is
fi
if [ -n "$seeder" ]; then
    cmake --build "$build" --target "$seeder" -j"$jobs"
fi
# Each target on its own, so that one missing from the build (or not building)
# fails the run by name while the others still run.
status=0
built=()
for t in $targets; do
    if cmake --build "$build" --target "$t" -j"$jobs" >"$build/fuzz-build-$t.log" 2>&1 && [ -x "$build/tests/fuzz/$t" ]; then
        built+=("$t")
    else
        echo "FAIL: $t is not built: no such target, or it does not build (log: $build/fuzz-build-$t.log)"
        tail -20 "$build/fuzz-build-$t.log"
        status=1
    fi
done

fuzzdir=$build/tests/fuzz
scratch=$(mktemp -d "$build/fuzz-tmp.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds"
if [ -n "$seeder" ]; then
    "$fuzzdir/fuzz_make_seeds" "$seeds"
fi

for t in "${built[@]}"; do
    committed=$root/tests/fuzz/corpus/$t
    findings=$build/fuzz-findings/$t
    work=$build/fuzz-corpus/$t
    mkdir -p "$findings" "$work" "$seeds/$t"

    # Every input that ever found a fault, once each.
    mapfile -t past < <(find "$committed" -type f ! -name '.*' 2>/dev/null | sort)
    if [ "${#past[@]}" -gt 0 ]; then
        echo "== $t: replaying ${#past[@]} committed input(s)"
        if ! "$fuzzdir/$t" -timeout=10 -rss_limit_mb=4096 "${past[@]}" >"$build/fuzz-replay-$t.log" 2>&1; then
            echo "FAIL: $t on a committed input (log: $build/fuzz-replay-$t.log)"
            tail -40 "$build/fuzz-replay-$t.log"
            status=1
        fi
    fi

    dict=()
    case $t in
        fuzz_jvq | fuzz_jvz) dict=(-dict="$root/tests/fuzz/jvq.dict") ;;
        fuzz_mvq) dict=(-dict="$root/tests/fuzz/mvq.dict") ;;
        fuzz_kzw) dict=(-dict="$root/tests/fuzz/kzw.dict") ;;
        fuzz_hzt) dict=(-dict="$root/tests/fuzz/hzt.dict") ;;
        fuzz_settings) dict=(-dict="$root/tests/fuzz/settings.dict") ;;
        # The input fills a 256-byte field; longer ones are passed over.
        fuzz_formula) dict=(-dict="$root/tests/fuzz/formula.dict" -max_len=256) ;;
    esac
    echo "== $t: fuzzing for ${secs}s"
    if ! "$fuzzdir/$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "${dict[@]}" \
        -artifact_prefix="$findings/" "$work" "$seeds/$t" >"$build/fuzz-$t.log" 2>&1; then
        echo "FAIL: $t found a fault (input under $findings/, log: $build/fuzz-$t.log)"
        grep -m1 -A30 -E '^==[0-9]+==ERROR|runtime error|^==fuzz_|deadly signal|timeout after|out-of-memory' \
            "$build/fuzz-$t.log" || tail -40 "$build/fuzz-$t.log"
        status=1
    else
        grep -E '^Done|stat::number_of_executed_units' "$build/fuzz-$t.log" | tail -2
    fi
done
exit $status
