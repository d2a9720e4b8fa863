#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang (into build-fuzz/ or $TORGAL_FUZZ_DIR)
# and runs each for SECONDS (default 20) from its seed corpus, after replaying the kept findings
# of tests/fuzz/regressions. A crash fails the script; the input that crashed is kept as
# <build>/crashes/<harness>-crash-*. Without clang or libFuzzer it says so and does nothing.
# TORGAL_FUZZ_SEED fixes libFuzzer's random seed (CI uses one, so a run can be repeated).
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
dir="${TORGAL_FUZZ_DIR:-build-fuzz}"
harnesses=(dbf_table mdx_index ini_file base_load report_files import_sources)

cxx=""
for c in clang++-14 clang++; do
    if command -v "$c" >/dev/null; then cxx=$(command -v "$c"); break; fi
done
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
if [[ -z "$cxx" ]] || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
        "$cxx" -x c++ -fsanitize=fuzzer - -o "$probe/probe" 2>/dev/null; then
    echo "Фаззинг пропущен: нет clang с libFuzzer (scripts/setup.sh --test устанавливает их)"
    exit 0
fi

launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [[ ! -f "$dir/CMakeCache.txt" ]]; then
    cmake -S tests/fuzz -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" >/dev/null
fi
cmake --build "$dir" -j2

# The harnesses write their files into a temporary folder: in memory when possible, so the
# fsync of every save costs nothing.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
    export TMPDIR=/dev/shm
fi
mkdir -p "$dir/crashes"
status=0
for h in "${harnesses[@]}"; do
    fuzzer="$dir/fuzz_$h"
    regressions=(tests/fuzz/regressions/"$h"/*)
    if [[ -e "${regressions[0]}" ]]; then
        echo "== $h: найденные раньше входы (${#regressions[@]})"
        "$fuzzer" -runs=1 "${regressions[@]}" 2>&1 | tail -n 3 || status=1
    fi
    # New inputs go to the build folder's corpus; the committed seeds are only read.
    mkdir -p "$dir/corpus/$h"
    echo "== $h: $seconds с"
    if ! "$fuzzer" -seed="${TORGAL_FUZZ_SEED:-0}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
            -artifact_prefix="$dir/crashes/$h-" "$dir/corpus/$h" "tests/fuzz/corpus/$h" >"$dir/$h.log" 2>&1; then
        status=1
        tail -n 60 "$dir/$h.log"
        echo "!! $h: сбой, вход сохранён в $dir/crashes/"
    fi
    grep -E '^stat::number_of_executed_units|^Done [0-9]+ runs' "$dir/$h.log" | tail -n 1 || true
done
exit $status
