#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
# A printing queue for the tests that print for real.
source "$root/scripts/cups.sh"
cups_start || true
trap cups_stop EXIT
# Short fuzz runs of the file readers (their own clang build).
"$root/scripts/fuzz.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
