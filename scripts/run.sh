#!/usr/bin/env bash
# Installs what is missing, builds and starts Торгаль. The program itself prepares its program
# directory on the first start ($TORGAL_HOME when set, else the one it used before, else
# ~/.local/share/torgal) and says so plainly when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/torgal "$@"
