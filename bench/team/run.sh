#!/usr/bin/env bash
# Runs bench_team against a server of its own: started in a temporary folder
# (tests/team/team_server.sh, with fsync on and the memory of a small
# dedicated server), stopped and removed again however the benchmark ends.
#
#   bench/team/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
state=$(mktemp /tmp/quillon-bench-team-XXXXXX)
trap 'bash "$top/tests/team/team_server.sh" stop "$state"' EXIT
QUILLON_TEAM_SERVER_DURABLE=1 QUILLON_TEAM_SERVER_MINUTES=90 \
    QUILLON_TEAM_SERVER_CONF=$'shared_buffers = 2GB\nmaintenance_work_mem = 1GB\nwork_mem = 64MB\nmax_wal_size = 8GB\ncheckpoint_timeout = 30min\neffective_cache_size = 8GB' \
    bash "$top/tests/team/team_server.sh" start "$state"
"$build/bin/bench_team" "$state"
