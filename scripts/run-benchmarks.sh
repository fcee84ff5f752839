#!/usr/bin/env bash
# Builds everything optimised, runs the benchmarks and the program-level
# measurement, and ends with one table of every figure beside its anchor.
# Figures from a Debug or sanitizer build mean nothing. Producers print rows
# as "SVROW|figure|value|anchor|anchor value|ratio|goal" on standard output;
# their raw output stays above the table.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_BUILD_TESTS=OFF -DSV_BUILD_BENCHMARKS=ON
cmake --build "$build" -j "$(nproc)"

rows=$(mktemp)
log=$(mktemp)
trap 'rm -f "$rows" "$log"' EXIT
failed=0

# Runs a producer with its output shown as it comes and keeps its rows; a
# producer that fails is reported, and the others still run.
produce() {
    if ! "$@" | tee "$log"; then
        echo "FAILED: $*" >&2
        failed=1
    fi
    grep '^SVROW|' "$log" >>"$rows" || true
}

for benchmark in toolkit_benchmarks host_benchmarks audio_benchmarks relay_benchmarks; do
    produce xvfb-run -a -s "-screen 0 1280x1024x24" "$build/benchmarks/$benchmark"
done

if [[ -f scripts/measure-program.sh ]]; then
    produce bash scripts/measure-program.sh "$build"
fi

echo
{
    echo "Figure|Value|Anchor|Anchor value|Ratio|Goal"
    cut -d'|' -f2-7 "$rows"
} | column -t -s '|' -o ' | '
exit "$failed"
