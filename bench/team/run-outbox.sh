#!/usr/bin/env bash
# Runs bench_outbox against a server of its own (tests/team/team_server.sh),
# stopped and removed again however the benchmark ends.
#
#   bench/team/run-outbox.sh [BUILD_DIR]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
state=$(mktemp /tmp/quillon-bench-outbox-XXXXXX)
trap 'bash "$top/tests/team/team_server.sh" stop "$state"' EXIT
QUILLON_TEAM_SERVER_DURABLE=1 bash "$top/tests/team/team_server.sh" start "$state"
"$build/bin/bench_outbox" "$state"
