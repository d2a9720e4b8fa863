#!/usr/bin/env bash
# Configures (once) and builds into build/ (or $TORGAL_BUILD_DIR) incrementally. Extra arguments go to
# cmake's configure step. Uses ccache when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${TORGAL_BUILD_DIR:-build}"
launcher=()
if command -v ccache >/dev/null; then
    # Paths relative to the checkout, so other checkouts of the same sources share the cache.
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    # The precompiled headers are cached too: ccache then ignores their time stamps and __DATE__.
    export CCACHE_SLOPPINESS=pch_defines,time_macros
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [[ ! -f "$dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
elif [[ $# -gt 0 ]]; then
    cmake -S . -B "$dir" "$@"
fi
cmake --build "$dir" -j"$(nproc)"
