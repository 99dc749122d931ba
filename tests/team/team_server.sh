#!/usr/bin/env bash
# A throw-away PostgreSQL server for the team archive's tests and benchmark:
# a cluster in a new folder under /tmp, TLS with a test CA, listening on
# 127.0.0.1 only, on a free port.
#
#   team_server.sh start STATE   makes and starts it; writes STATE (key=value)
#   team_server.sh stop STATE    stops every server of STATE, removes its folder
#   team_server.sh stop-main STATE / start-main STATE
#                                the main server down and up again (same port)
#
# Two servers run from one initialised cluster: "main", whose certificate
# names localhost and 127.0.0.1, and "wrong", a copy whose certificate names
# another host (what sslmode=verify-full must refuse). Roles: postgres (the
# superuser, reachable only through the socket in the server folder),
# quillon_admin (owns the database quillon; may create roles and databases,
# see what other sessions wait for and end them), op1 and op2 (login only; the tests grant them
# quillon_operator). Their passwords are random, in a pgpass file of STATE.
#
# initdb refuses root: run as root, the servers run as the system user
# postgres in a folder it owns. A watchdog stops everything after
# QUILLON_TEAM_SERVER_MINUTES (default 30) in case nobody calls stop.
# QUILLON_TEAM_SERVER_CONF adds lines to postgresql.conf (the benchmark's
# memory settings); without QUILLON_TEAM_SERVER_DURABLE=1 fsync is off.
set -euo pipefail

cmd=${1:-}
state=${2:-}
[ -n "$cmd" ] && [ -n "$state" ] || {
    echo "usage: $0 start|stop|stop-main|start-main STATE" >&2
    exit 2
}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || {
    echo "$0: no PostgreSQL server (apt-get install postgresql-15)" >&2
    exit 1
}

# as_server COMMAND...: the command as the servers' owner.
as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

value() { sed -n "s/^$1=//p" "$state"; }

port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

free_port() {
    local try port
    for try in $(seq 1 50); do
        port=$((20000 + RANDOM % 40000))
        if port_is_free "$port"; then
            echo "$port"
            return 0
        fi
    done
    echo "$0: no free port found" >&2
    return 1
}

start_server() { # DATA
    as_server "$bindir/pg_ctl" -D "$1" -l "$1/server.log" -w -t 30 start >/dev/null
}

stop_server() { # DATA
    [ -f "$1/postmaster.pid" ] || return 0
    as_server "$bindir/pg_ctl" -D "$1" -m fast -w -t 30 stop >/dev/null ||
        as_server "$bindir/pg_ctl" -D "$1" -m immediate -w -t 30 stop >/dev/null || true
}

# settings DATA PORT CERT: where and how a server listens (later lines win).
settings() {
    as_server tee -a "$1/postgresql.conf" >/dev/null <<CONF
listen_addresses = '127.0.0.1'
port = $2
unix_socket_directories = '$1'
ssl = on
ssl_cert_file = '$3.crt'
ssl_key_file = '$3.key'
CONF
}

# Starts DATA on a free port, trying another one when it was taken meanwhile.
start_on_free_port() { # DATA CERT
    local try port
    for try in 1 2 3 4 5; do
        port=$(free_port)
        settings "$1" "$port" "$2"
        if start_server "$1"; then
            echo "$port"
            return 0
        fi
    done
    echo "$0: the server in $1 does not start:" >&2
    tail -n 20 "$1/server.log" >&2 || true
    return 1
}

make_certificates() { # CLIENT SERVER
    local c=$1 s=$2 name
    openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$c/ca.key" -out "$c/ca.crt" -days 2 -subj "/CN=Quillon test CA" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    for name in main wrong; do
        local san="DNS:localhost,IP:127.0.0.1"
        [ "$name" = wrong ] && san="DNS:records.invalid"
        openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
            -keyout "$c/$name.key" -out "$c/$name.csr" -subj "/CN=${san#DNS:}" 2>/dev/null
        openssl x509 -req -in "$c/$name.csr" -CA "$c/ca.crt" -CAkey "$c/ca.key" \
            -CAcreateserial -out "$c/$name.crt" -days 2 -extfile <(
                printf '%s\n' "subjectAltName=$san" "basicConstraints=CA:FALSE" \
                    "extendedKeyUsage=serverAuth"
            ) 2>/dev/null
        install -m 600 "$c/$name.key" "$s/$name.key"
        install -m 644 "$c/$name.crt" "$s/$name.crt"
    done
    rm -f "$c"/*.csr "$c/ca.key"
}

start() {
    local dir
    dir=$(mktemp -d /tmp/quillon-team-XXXXXX)
    chmod 755 "$dir"
    mkdir -m 700 "$dir/client" "$dir/server"
    : >"$state"
    echo "dir=$dir" >>"$state"
    make_certificates "$dir/client" "$dir/server"
    [ "$(id -u)" -eq 0 ] && chown -R postgres: "$dir/server"

    local data=$dir/server/main
    as_server "$bindir/initdb" -D "$data" -U postgres -E UTF8 --locale=C --no-sync \
        --auth-local=peer --auth-host=scram-sha-256 >/dev/null
    # TLS only, passwords only (SCRAM); the superuser only through the socket.
    as_server tee "$data/pg_hba.conf" >/dev/null <<'HBA'
local   all  postgres                peer
hostssl all  all       127.0.0.1/32  scram-sha-256
HBA
    {
        [ "${QUILLON_TEAM_SERVER_DURABLE:-}" = 1 ] || echo "fsync = off"
        echo "logging_collector = off"
        printf '%s\n' "${QUILLON_TEAM_SERVER_CONF:-}"
    } | as_server tee -a "$data/postgresql.conf" >/dev/null

    local port
    port=$(start_on_free_port "$data" "$dir/server/main")
    echo "port=$port" >>"$state"

    local admin op1 op2
    admin=$(openssl rand -hex 16)
    op1=$(openssl rand -hex 16)
    op2=$(openssl rand -hex 16)
    as_server psql -X -q -v ON_ERROR_STOP=1 -h "$data" -p "$port" -U postgres -d postgres <<SQL
CREATE ROLE quillon_admin LOGIN CREATEROLE CREATEDB PASSWORD '$admin';
GRANT pg_signal_backend, pg_read_all_stats TO quillon_admin;
CREATE DATABASE quillon OWNER quillon_admin;
CREATE ROLE op1 LOGIN PASSWORD '$op1';
CREATE ROLE op2 LOGIN PASSWORD '$op2';
SQL
    (
        umask 077
        printf '127.0.0.1:*:*:%s:%s\n' quillon_admin "$admin" op1 "$op1" op2 "$op2" \
            >"$dir/client/pgpass"
    )

    # The copy with the certificate of another host name.
    stop_server "$data"
    as_server cp -a "$data" "$dir/server/wrong"
    as_server rm -f "$dir/server/wrong/server.log"
    start_server "$data"
    local wrong_port
    wrong_port=$(start_on_free_port "$dir/server/wrong" "$dir/server/wrong")

    {
        echo "wrong_port=$wrong_port"
        echo "host=127.0.0.1"
        echo "database=quillon"
        echo "admin=quillon_admin"
        echo "ca=$dir/client/ca.crt"
        echo "pgpass=$dir/client/pgpass"
    } >>"$state"

    # The watchdog: a bounded life even when nobody calls stop.
    setsid bash "$0" watchdog "$state" </dev/null >/dev/null 2>&1 &
    echo "watchdog=$!" >>"$state"
    echo "team server: 127.0.0.1:$port (and $wrong_port with a certificate for another name) in $dir"
}

stop() {
    [ -f "$state" ] || return 0
    local dir watchdog
    dir=$(value dir)
    watchdog=$(value watchdog)
    if [ -n "$watchdog" ] && [ "$watchdog" != "$$" ]; then
        kill "$watchdog" 2>/dev/null || true
    fi
    if [ -n "$dir" ] && [ -d "$dir" ]; then
        stop_server "$dir/server/main"
        stop_server "$dir/server/wrong"
        rm -rf "$dir"
    fi
    rm -f "$state"
}

case "$cmd" in
start)
    if ! start; then
        stop
        exit 1
    fi
    ;;
stop) stop ;;
stop-main) stop_server "$(value dir)/server/main" ;;
start-main) start_server "$(value dir)/server/main" ;;
watchdog)
    sleep $((${QUILLON_TEAM_SERVER_MINUTES:-30} * 60)) &
    # `kill` of this shell also ends the sleep.
    trap 'kill $! 2>/dev/null; exit 0' TERM
    wait $!
    stop
    ;;
*)
    echo "$0: unknown command $cmd" >&2
    exit 2
    ;;
esac
