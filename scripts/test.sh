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
# Short fuzz runs of the file readers.
for f in "$build"/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  echo "fuzz: $(basename "$f")"
  "$f" -max_total_time=20 -rss_limit_mb=2048 "$root/fuzz/corpus/$(basename "$f" _fuzz)" >/dev/null 2>"$build/$(basename "$f").log" \
    || { tail -40 "$build/$(basename "$f").log"; exit 1; }
done
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
