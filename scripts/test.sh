#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test without a display. Extra arguments go to
# cmake's configure step (e.g. -DTORGAL_SANITIZE=ON with TORGAL_BUILD_DIR=build-asan).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
scripts/build.sh -DTORGAL_BUILD_TESTS=ON "$@"
export QT_QPA_PLATFORM=offscreen
# A private CUPS with a PDF printer as the default for the printing tests, stopped when the run ends.
# A private PostgreSQL (Unix socket only, trust authentication) for the publishing tests, likewise.
cups_env=$(scripts/cups.sh start || true)
if [[ -n $cups_env ]]; then eval "$cups_env"; fi
pg_env=$(scripts/postgres.sh start || true)
if [[ -n $pg_env ]]; then eval "$pg_env"; fi
trap 'scripts/cups.sh stop; scripts/postgres.sh stop' EXIT
ctest --test-dir "${TORGAL_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" --timeout 300
