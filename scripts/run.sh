#!/usr/bin/env bash
# Installs what is missing, builds, prepares the program directory on first use (an empty
# information base and a registered demo base) and starts Торгаль.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export TORGAL_HOME="${TORGAL_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/torgal}"
tool=build/tools/torgal-base
if [[ ! -f "$TORGAL_HOME/2.dbf" ]]; then
    mkdir -p "$TORGAL_HOME"
    echo "Первый запуск: программный каталог $TORGAL_HOME"
    "$tool" new "$TORGAL_HOME"
    "$tool" demo "$TORGAL_HOME/demo"
    "$tool" register "$TORGAL_HOME" "Демонстрационная база" "$TORGAL_HOME/demo"
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "Нет графического дисплея (DISPLAY не задан): Торгаль — оконная программа и запускается только на рабочем столе." >&2
    echo "No display: Torgal is a desktop program; start it from a graphical session (or under xvfb-run)." >&2
    exit 1
fi
exec build/torgal
