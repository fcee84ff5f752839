#!/usr/bin/env bash
# Sets up everything and runs the host program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/main
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_BUILD_TESTS=OFF -DSV_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target SonvellaDaw

run() { "$build/host/SonvellaDaw" "$@"; }

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: running on a virtual X display."
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/host/SonvellaDaw" "$@"
else
    run "$@"
fi
