#!/bin/bash
# The steps of the archive at a million bills, before and after, in one run:
# two Release trees built side by side, "prima" (BEFORE, by default the last
# commit before the work on the big archive began: the backup's kernel copy,
# the time zone fixed once, ...) and "dopo" (AFTER, by default HEAD), each
# step run by both back to back, RUNS times, with TZ unset, on the same
# program folders (100,000 and 1,000,000 archived bills in series of 10,
# every field filled: bench/bench_folder.h; 10,000 too for "Salva e stampa").
# The old tree is built with this tree's bench sources (they call what the
# old libraries already had); sheet_bench, which does not build there, is
# left out of both. Prints a markdown table of the medians of the runs.
#
#   bench/tabella_chiusura.sh [SCRATCH] [RUNS]
#   SCRATCH: where the trees, builds, folders and results go (default
#   ${TMPDIR:-/tmp}/tabella_chiusura; the 1M folder takes 1.5 GB, the backup
#   step as much again); RUNS: 3 by default.
#   BEFORE=commit AFTER=commit: the two trees (AFTER=. builds the working
#   tree as it is); CAMBIALI_BENCH_DIR: the program folders, when made already.
set -euo pipefail

S=${1:-${TMPDIR:-/tmp}/tabella_chiusura}
RUNS=${2:-3}
BEFORE=${BEFORE:-ca99f23}
AFTER=${AFTER:-HEAD}
REPO=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
BENCHES=${BENCHES:-"archive_window_bench archextra_bench printrun_bench backup_bench"}
mkdir -p "$S"
S=$(cd "$S" && pwd)

export CCACHE_DIR=${CCACHE_DIR:-/work/ccache} CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work} CCACHE_NOHASHDIR=true

tree() {   # tree NAME COMMIT
    local dir="$S/$1/src"
    rm -rf "$dir" && mkdir -p "$dir"
    if [ "$2" = . ]; then
        (cd "$REPO" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -x -C "$dir"
    else
        git -C "$REPO" archive "$2" | tar -x -C "$dir"
    fi
}

tree prima "$BEFORE"
tree dopo "$AFTER"
# The old tree runs the new bench sources.
rm -f "$S/prima/src/bench/"*_bench.cpp "$S/prima/src/bench/"*.h
cp "$S/dopo/src/bench/"*_bench.cpp "$S/dopo/src/bench/"*.h "$S/prima/src/bench/"
rm -f "$S"/{prima,dopo}/src/bench/sheet_bench.cpp

for t in prima dopo; do
    cmake -S "$S/$t/src" -B "$S/$t/build" -DCMAKE_BUILD_TYPE=Release -DCAMBIALI_BENCH=ON \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache > "$S/$t/cmake.log"
    # shellcheck disable=SC2086
    cmake --build "$S/$t/build" -j"${JOBS:-8}" --target $(echo $BENCHES printrun_bench | tr ' ' '\n' | sort -u) > "$S/$t/build.log"
done

unset TZ
export CAMBIALI_BENCH_DIR="${CAMBIALI_BENCH_DIR:-$S/cartelle}" QT_QPA_PLATFORM=offscreen
# The folders made once, by the new tree's data model.
"$S/dopo/build/bench/printrun_bench" --benchmark_filter='NewPrintRunTimestamp' > /dev/null

declare -A FILTER=(
    [archive_window_bench]='(OpenArchiveWindow|SelectSeries|SearchKeystroke)/bills:(100000|1000000)(/|$)'
    [archextra_bench]='(OpenWithTotals|FirstFilterContains|FirstFilterWindow)/bills:(100000|1000000)(/|$)|FirstTitleClickSort/bills:(100000|1000000)/column:2'
    [printrun_bench]='SaveAndPrint300'
    [backup_bench]='BackupAtExit/bills:(100000|1000000)(/|$)'
)
mkdir -p "$S/json"
rm -f "$S/json/"*.json
for run in $(seq 1 "$RUNS"); do
    for b in $BENCHES; do
        for t in prima dopo; do
            echo "run $run: $t $b" >&2
            "$S/$t/build/bench/$b" --benchmark_filter="${FILTER[$b]}" --benchmark_format=json \
                --benchmark_out="$S/json/$t-$b-$run.json" --benchmark_out_format=json > /dev/null 2> "$S/json/$t-$b-$run.err"
        done
    done
done

python3 - "$S/json" "$RUNS" "$(git -C "$REPO" rev-parse --short "$BEFORE")" "$([ "$AFTER" = . ] && echo "working tree" || git -C "$REPO" rev-parse --short "$AFTER")" <<'EOF'
import glob, json, os, statistics, sys
folder, runs, before, after = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
values = {}   # (tree, benchmark name, field) -> [values of the runs]
for path in glob.glob(os.path.join(folder, '*.json')):
    tree = os.path.basename(path).split('-')[0]
    with open(path) as f:
        for b in json.load(f)['benchmarks']:
            if b.get('run_type') == 'aggregate':
                continue
            scale = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[b.get('time_unit', 'ns')]
            for k, v in b.items():
                if isinstance(v, (int, float)) and not isinstance(v, bool):
                    if k in ('real_time', 'cpu_time'):
                        v = v * scale
                    values.setdefault((tree, b['run_name'], k), []).append(v)

def get(tree, name, field):
    v = values.get((tree, name, field))
    return statistics.median(v) if v else None

def fmt(v, unit):
    if v is None:
        return '—'
    if unit == 'ms':
        return f'{v:,.2f} ms' if v < 10 else f'{v:,.0f} ms'
    return f'{v:,.0f} MB'

# (step, benchmark name with {n}, field, unit)
rows = [
    ('select a series in the archive window', 'BM_SelectSeries/bills:{n}', 'real_time', 'ms'),
    ('one keystroke in "Cerca Debitore:"', 'BM_SearchKeystroke/bills:{n}', 'real_time', 'ms'),
    ('"Salva e stampa" of 300 bills (core steps, median of 9)', 'BM_SaveAndPrint300/bills:{n}/iterations:9', 'ms', 'ms'),
    ('"Salva e stampa" of 300 bills, first of the process', 'BM_SaveAndPrint300/bills:{n}/iterations:9', 'first_ms', 'ms'),
    ('archive window opens', 'BM_OpenArchiveWindow/bills:{n}/iterations:5', 'real_time', 'ms'),
    ('first sort of the search grid by "Importo"', 'BM_FirstTitleClickSort/bills:{n}/column:2/iterations:5', 'real_time', 'ms'),
    ('first "Filtra" with "Contiene", totals included', 'BM_FirstFilterContains/bills:{n}/iterations:5', 'real_time', 'ms'),
    ('filter window opens', 'BM_FirstFilterWindow/bills:{n}/iterations:5', 'real_time', 'ms'),
    ('search window opens (with its totals)', 'BM_OpenWithTotals/bills:{n}/iterations:5', 'real_time', 'ms'),
    ('"Esci" backup to `copia`', 'BM_BackupAtExit/bills:{n}/iterations:7/manual_time', 'ms', 'ms'),
    ('`cp` of the same files', 'BM_BackupAtExit/bills:{n}/iterations:7/manual_time', 'cp_ms', 'ms'),
    ('private memory after the series selections', 'BM_SelectSeries/bills:{n}', 'private_MB', 'MB'),
    ('of which anonymous', 'BM_SelectSeries/bills:{n}', 'anon_MB', 'MB'),
]
# The exact names vary with the iteration settings: match on the prefix.
names = sorted({k[1] for k in values})
def resolve(pattern, n):
    want = pattern.format(n=n)
    base = want.split('/iterations')[0]
    for name in names:
        if name == want or name.split('/iterations')[0] == base:
            return name
    return want

print(f'Before = {before}, after = {after}; medians of {runs} runs, both trees back to back in each run, '
      'TZ unset, archives with every field filled (Release builds).')
print()
print('| step | before 10k | before 100k | before 1M | after 10k | after 100k | after 1M |')
print('|---|---|---|---|---|---|---|')
for step, pattern, field, unit in rows:
    cells = [fmt(get(t, resolve(pattern, n), field), unit)
             for t in ('prima', 'dopo') for n in (10000, 100000, 1000000)]
    print(f'| {step} | ' + ' | '.join(cells) + ' |')
print()
print('(— : not run at that size.)')
EOF
