#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each for a
# bounded time, seeded from fuzz/corpus/<target>/.
#
#   bash scripts/fuzz.sh                         every target, 30 seconds each
#   bash scripts/fuzz.sh --time 600 wine_registry    one target, ten minutes
#
# What a run adds to the corpus stays in build-fuzz/corpus/<target>/, so a
# later run goes on from there; a crashing input lands in
# build-fuzz/artifacts/<target>/ and the run fails. Targets run side by side,
# VELMORA_JOBS at a time (the number of cores unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
bash scripts/install-deps.sh

seconds=30
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --time)
            seconds="$2"
            shift 2
            ;;
        -h | --help)
            sed -n '2,12p' "$0"
            exit 0
            ;;
        *)
            targets+=("$1")
            shift
            ;;
    esac
done
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/*_fuzz.cpp; do
        name="$(basename "$source" _fuzz.cpp)"
        targets+=("$name")
    done
fi
jobs="${VELMORA_JOBS:-$(nproc)}"

build="$top/build-fuzz"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target velmora_fuzz

export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_target() {
    local name="$1"
    local corpus="$build/corpus/$name"
    local artifacts="$build/artifacts/$name"
    mkdir -p "$corpus" "$artifacts" "$build/logs"
    local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
        -print_final_stats=1 -artifact_prefix="$artifacts/")
    if [ -f "fuzz/$name.dict" ]; then
        options+=(-dict="fuzz/$name.dict")
    fi
    # New inputs go to the first folder; the checked-in seeds stay as they are.
    "$build/bin/${name}_fuzz" "${options[@]}" "$corpus" "fuzz/corpus/$name" \
        >"$build/logs/$name.log" 2>&1
}

# One line per target: its executions, or why it failed.
report_target() {
    local name="$1" status="$2"
    local log="$build/logs/$name.log"
    local runs
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    if [ "$status" -eq 0 ]; then
        printf 'fuzz %-18s %12s executions in %s s\n' "$name" "${runs:-?}" "$seconds"
        return 0
    fi
    printf 'fuzz %-18s FAILED (exit %s) after %s executions; input kept in %s\n' \
        "$name" "$status" "${runs:-?}" "$build/artifacts/$name/"
    grep -E 'property broken|ERROR:|SUMMARY:|runtime error' "$log" | head -n 5 | sed 's/^/    /'
    return 1
}

for name in "${targets[@]}"; do
    if [ ! -x "$build/bin/${name}_fuzz" ]; then
        echo "fuzz: no target $name (the targets are fuzz/*_fuzz.cpp)" >&2
        exit 2
    fi
done

# Each run leaves its exit status beside its log, so that the order in which
# they end does not matter.
running=0
for name in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    rm -f "$build/logs/$name.status"
    (
        status=0
        run_target "$name" || status=$?
        echo "$status" >"$build/logs/$name.status"
    ) &
    running=$((running + 1))
done
wait
passed=0
failed=0
for name in "${targets[@]}"; do
    if report_target "$name" "$(cat "$build/logs/$name.status")"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
