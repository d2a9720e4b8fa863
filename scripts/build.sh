#!/usr/bin/env bash
# Configures (once) and builds into build/ incrementally. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [[ $# -gt 0 ]]; then
    cmake -S . -B build "$@"
fi
cmake --build build -j"$(nproc)"
