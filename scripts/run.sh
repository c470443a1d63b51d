#!/usr/bin/env bash
# Builds the program and starts it in its program folder (default:
# ./cartella beside the sources, or the folder given as first argument),
# laying the folder out first where none exists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
folder=${1:-$root/cartella}
if [ ! -d "$folder" ]; then
  "$root/scripts/cartella" "$folder"
fi
cd "$folder"
exec "${BUILD_DIR:-$root/build}/app/${PROGRAMMA:-cambiali}"
