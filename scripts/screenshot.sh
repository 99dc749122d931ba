#!/usr/bin/env bash
# Makes docs/screenshot-main.png: Quillon against the simulated unlocker with
# the sample groups, under Xvfb, saved once the first group's records are
# listed. Same options as scripts/run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
DISPLAY="" QUILLON_USE_SIM=1 QUILLON_SCREENSHOT="$PWD/docs/screenshot-main.png" exec scripts/run.sh
