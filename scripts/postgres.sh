#!/usr/bin/env bash
# A private PostgreSQL for the test run:
#   eval "$(scripts/postgres.sh start)"   initdb into a temporary folder, starts the server on a
#                                         Unix socket in that folder only (no TCP), with trust
#                                         authentication, and prints the variables the tests use
#                                         (TORGAL_PG_DIR, TORGAL_PG_HOST, TORGAL_PG_PORT, TORGAL_PG_USER);
#   scripts/postgres.sh stop              stops that server and removes its folder.
# Run as root, the cluster belongs to the `postgres` user (the server refuses to run as root).
# The machine's own clusters are not touched. When PostgreSQL is missing or does not come up,
# start says why on stderr and prints nothing: the database tests then skip with a message.
set -uo pipefail

bindir() {
    local d
    for d in /usr/lib/postgresql/*/bin; do
        [[ -x $d/initdb && -x $d/pg_ctl ]] && { echo "$d"; return 0; }
    done
    command -v initdb >/dev/null && dirname "$(command -v initdb)" && return 0
    return 1
}

start() {
    local bin
    if ! bin=$(bindir); then
        echo "postgres.sh: PostgreSQL is not installed; the database tests are skipped" >&2
        return 0
    fi
    local dir user as=()
    dir=$(mktemp -d "${TMPDIR:-/tmp}/torgal-pg.XXXXXX") || return 0
    user=$(id -un)
    if [[ $(id -u) -eq 0 ]]; then
        if ! id postgres >/dev/null 2>&1; then
            echo "postgres.sh: no postgres user to run the server as; the database tests are skipped" >&2
            rm -rf "$dir"
            return 0
        fi
        user=postgres
        chown postgres: "$dir"
        as=(runuser -u postgres --)
    fi
    chmod 755 "$dir"
    if ! "${as[@]}" "$bin/initdb" -D "$dir/data" -U "$user" -A trust -E UTF8 --locale=C.UTF-8 \
            >"$dir/initdb.log" 2>&1; then
        echo "postgres.sh: initdb failed (see $dir/initdb.log); the database tests are skipped" >&2
        return 0
    fi
    local port=5432
    if ! "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
            -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off" start \
            >"$dir/pg_ctl.log" 2>&1; then
        echo "postgres.sh: the server did not start (see $dir/server.log); the database tests are skipped" >&2
        stop_dir "$dir"
        return 0
    fi
    printf 'export TORGAL_PG_DIR=%q TORGAL_PG_HOST=%q TORGAL_PG_PORT=%q TORGAL_PG_USER=%q\n' \
        "$dir" "$dir" "$port" "$user"
}

stop_dir() {
    local dir=$1 bin as=()
    [[ $(id -u) -eq 0 ]] && as=(runuser -u postgres --)
    if [[ -f $dir/data/postmaster.pid ]] && bin=$(bindir); then
        "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1
    fi
    rm -rf "$dir"
}

stop() {
    local dir=${TORGAL_PG_DIR:-}
    [[ -n $dir && -d $dir && $dir == */torgal-pg.* ]] || return 0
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
