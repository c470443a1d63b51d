#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and
# runs each for a short while (FUZZ_SECONDS, default 20) on a seed corpus
# made from the sample tables; fails on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-${BUILD_DIR:-$root/build}-fuzz}
seconds=${FUZZ_SECONDS:-20}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMBIALI_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" >/dev/null
cmake --build "$build" -j "$(nproc)" --target dbf_fuzz >/dev/null

# Seeds: every sample table with its memo file, in the target's input form
# (4-byte little-endian table length, table, memo).
corpus="$build/fuzz/corpus/dbf"
mkdir -p "$corpus"
fixtures="$root/../shared/fixtures/dbf"
if [ -d "$fixtures" ]; then
  /usr/bin/python3 - "$fixtures" "$corpus" <<'PY'
import os, sys, struct, glob
src, out = sys.argv[1], sys.argv[2]
for path in glob.glob(os.path.join(src, '**', '*'), recursive=True):
    if not path.lower().endswith('.dbf'):
        continue
    table = open(path, 'rb').read()
    base = os.path.splitext(path)[0]
    memo = b''
    for ext in ('.fpt', '.FPT', '.dbt', '.DBT'):
        if os.path.exists(base + ext):
            memo = open(base + ext, 'rb').read()
            break
    name = os.path.basename(path)
    with open(os.path.join(out, 'seed_' + name), 'wb') as f:
        f.write(struct.pack('<I', len(table)) + table + memo)
PY
else
  echo "fuzz: ../shared/fixtures/dbf is absent, starting from an empty corpus"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
for f in "$build"/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f" _fuzz)
  mkdir -p "$build/fuzz/corpus/$name"
  echo "fuzz: $(basename "$f") for ${seconds}s"
  log="$build/$(basename "$f").log"
  if ! "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$build/" \
       "$build/fuzz/corpus/$name" >/dev/null 2>"$log"; then
    tail -40 "$log"
    exit 1
  fi
  grep -E "^(#[0-9]+ +DONE|Done)" "$log" | tail -1 || true
done
