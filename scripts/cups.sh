#!/usr/bin/env bash
# A private CUPS for the test run, with a PDF printer (cups-pdf) as its default:
#   eval "$(scripts/cups.sh start)"   starts cupsd on its own socket and prints the variables the
#                                     tests use (CUPS_SERVER, TORGAL_CUPS_DIR, TORGAL_CUPS_PDF_DIR);
#   scripts/cups.sh stop              stops that cupsd and removes its folder.
# The machine's own CUPS and its settings are not touched. When CUPS or cups-pdf is missing, or
# cupsd does not come up, start says why on stderr and prints nothing: the real-printer test then
# skips with a message.
set -uo pipefail

start() {
    local cupsd=/usr/sbin/cupsd ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    if [[ ! -x $cupsd ]] || ! command -v lpadmin >/dev/null || [[ ! -f $ppd ]]; then
        echo "cups.sh: CUPS or cups-pdf is not installed; the real-printer test is skipped" >&2
        return 0
    fi
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/torgal-cups.XXXXXX") || return 0
    chmod 755 "$dir" # the filters run as lp
    mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log"
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
CONF
    # -f: in the foreground of a background job, so its process id is known for stop.
    "$cupsd" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    local i
    for i in $(seq 50); do
        [[ -S $dir/cups.sock ]] && break
        sleep 0.1
    done
    if [[ ! -S $dir/cups.sock ]]; then
        echo "cups.sh: cupsd did not start (see $dir/log); the real-printer test is skipped" >&2
        stop_dir "$dir"
        return 0
    fi
    # The printer names its PDF files after the job's title, with the job number appended; the
    # PostScript it is handed is made by pdftocairo, which keeps the texts readable in the PDF.
    if ! CUPS_SERVER="$dir/cups.sock" lpadmin -p TorgalPDF -v cups-pdf:/ -E -P "$ppd" \
            -o TitlePref=1 -o Label=2 -o PDFVer=1.5 \
            -o pdftops-renderer-default=pdftocairo 2>/dev/null ||
        ! CUPS_SERVER="$dir/cups.sock" lpadmin -d TorgalPDF; then
        echo "cups.sh: the PDF printer could not be set up; the real-printer test is skipped" >&2
        stop_dir "$dir"
        return 0
    fi
    # cups-pdf writes into the "Out" folder of its configuration, ${HOME}/PDF by default.
    local out='${HOME}/PDF'
    if [[ -f /etc/cups/cups-pdf.conf ]]; then
        local line
        line=$(grep -E '^[[:space:]]*Out[[:space:]]' /etc/cups/cups-pdf.conf | tail -1 | awk '{print $2}')
        [[ -n $line ]] && out=$line
    fi
    out=${out//\$\{HOME\}/$HOME}
    printf 'export CUPS_SERVER=%q TORGAL_CUPS_DIR=%q TORGAL_CUPS_PDF_DIR=%q\n' "$dir/cups.sock" "$dir" "$out"
}

stop_dir() {
    local dir=$1 pid
    if [[ -f $dir/cupsd.pid ]]; then
        pid=$(cat "$dir/cupsd.pid")
        if [[ -n $pid ]] && kill "$pid" 2>/dev/null; then
            # Not our child: wait until it is gone before its folder is removed.
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                [[ $(ps -o stat= -p "$pid" 2>/dev/null) == Z* ]] && break
                sleep 0.1
            done
        fi
    fi
    rm -rf "$dir"
}

stop() {
    local dir=${TORGAL_CUPS_DIR:-}
    [[ -n $dir && -d $dir && $dir == */torgal-cups.* ]] || return 0
    stop_dir "$dir"
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
