#!/usr/bin/env bash
# Installs the Debian packages the program needs (and, with --test, those the tests and fuzzers
# need; with --bench, those of the benchmarks) when any is missing. Runs apt-get update at most
# once. Needs root or sudo only when something has to be installed.
set -euo pipefail

packages=(g++ make cmake ninja-build ccache pkgconf qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
          fonts-liberation2 fonts-dejavu-core libsodium-dev libpq-dev libzint-dev)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(libgtest-dev libgmock-dev python3 python3-dbfread python3-zxing-cpp xvfb xauth imagemagick poppler-utils
               clang-14 libclang-rt-14-dev clang-format
               cups printer-driver-cups-pdf postgresql)
fi
if [[ "${1:-}" == "--bench" ]]; then
    packages+=(libbenchmark-dev libshp-dev python3-reportlab)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Устанавливаются пакеты: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Нужны права root, чтобы установить: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
