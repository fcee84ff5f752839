#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them. Figures from a Debug or
# sanitizer build mean nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target toolkit_benchmarks host_benchmarks audio_benchmarks relay_benchmarks

for benchmark in toolkit_benchmarks host_benchmarks audio_benchmarks relay_benchmarks; do
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/benchmarks/$benchmark"
done
