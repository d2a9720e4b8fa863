#!/usr/bin/env bash
# The stock sheet to PDF against ReportLab drawing the same table, whole process against whole
# process, run in pairs (the order alternating from pair to pair), medians printed:
#
#   bench/pdf_vs_reportlab.sh [RUNS] [ROWS]        (7 pairs, 10,000 rows by default)
#
# Needs a build with the benchmarks (scripts/build.sh -DTORGAL_BUILD_BENCH=ON: build/bench/
# make_pdf_bases makes the base) and Debian's python3-reportlab, run with /usr/bin/python3. The
# ReportLab side reads the sheet's CSV (torgal-base csv), made once before the runs; torgal-base
# reads the base itself, as the seller's command does. Also prints the price list of 50,000
# products and the tags of its 5,000 marked ones to PDF, three times each (EXTRA=0 leaves them out).
# TORGAL_BASE=path/to/torgal-base compares another build (an older one, say).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-7}"
rows="${2:-10000}"
build="${TORGAL_BUILD_DIR:-build}"
tool="${TORGAL_BASE:-$build/tools/torgal-base}"
python=/usr/bin/python3
export QT_QPA_PLATFORM=offscreen

for need in "$tool" "$build/bench/make_pdf_bases"; do
    [[ -x "$need" ]] || { echo "missing $need: scripts/build.sh -DTORGAL_BUILD_BENCH=ON" >&2; exit 2; }
done
"$python" -c 'import reportlab' 2>/dev/null || { echo "missing python3-reportlab (apt-get install python3-reportlab)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/make_pdf_bases" "$work/sheet" "$rows" 0 0
"$tool" csv "$work/sheet" --sheet "$work/sheet.csv"

# "wall-seconds kilobytes cpu-seconds" of one whole process (CPU: user and system).
measure() {
    /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    awk '{ print $1, $2, $3 + $4 }' "$work/time"
}

ours=() theirs=()
for ((i = 0; i < runs; ++i)); do
    if ((i % 2 == 0)); then
        ours+=("$(measure "$tool" pdf --sheet "$work/sheet" "$work/ours.pdf")")
        theirs+=("$(measure "$python" bench/sheet_reportlab.py "$work/sheet.csv" "$work/theirs.pdf")")
    else
        theirs+=("$(measure "$python" bench/sheet_reportlab.py "$work/sheet.csv" "$work/theirs.pdf")")
        ours+=("$(measure "$tool" pdf --sheet "$work/sheet" "$work/ours.pdf")")
    fi
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { printf '%s\n' "${@:2}" | awk -v c="$1" '{ print $c }'; }
ratios() { for ((i = 0; i < runs; ++i)); do
    awk -v a="${ours[i]%% *}" -v b="${theirs[i]%% *}" 'BEGIN { print a / b }'
done; }

pages="$(pdfinfo "$work/ours.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }' || true)"
echo "sheet of $rows rows to PDF (${pages:-?} pages), $runs pairs, medians:"
printf '  torgal-base pdf --sheet   %6.2f s (CPU %.2f s)  %4d MiB\n' "$(column 1 "${ours[@]}" | median)" \
    "$(column 3 "${ours[@]}" | median)" "$(($(column 2 "${ours[@]}" | median | cut -d. -f1) / 1024))"
printf '  ReportLab, same table     %6.2f s (CPU %.2f s)  %4d MiB\n' "$(column 1 "${theirs[@]}" | median)" \
    "$(column 3 "${theirs[@]}" | median)" "$(($(column 2 "${theirs[@]}" | median | cut -d. -f1) / 1024))"
printf '  ratio of the pairs (ours / ReportLab), median: %.2f\n' "$(ratios | median)"

if [[ "${EXTRA:-1}" != 0 ]]; then
    "$build/bench/make_pdf_bases" "$work/catalogue" 0 50000 5000
    extra=$((runs < 3 ? runs : 3))
    for kind in price-list tags; do
        results=()
        for ((i = 0; i < extra; ++i)); do
            results+=("$(measure "$tool" pdf "$work/catalogue" --$kind "$work/$kind.pdf")")
        done
        printf '  %-10s of 50,000 products, 5,000 marked (%s pages), median of %d: %.2f s (CPU %.2f s), %d MiB\n' \
            "$kind" "$(pdfinfo "$work/$kind.pdf" | awk '/^Pages:/ { print $2 }')" "$extra" \
            "$(column 1 "${results[@]}" | median)" "$(column 3 "${results[@]}" | median)" \
            "$(($(column 2 "${results[@]}" | median | cut -d. -f1) / 1024))"
    done
fi
