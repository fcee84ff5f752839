#!/usr/bin/env bash
# Sets up everything and runs every test: a Debug build with AddressSanitizer
# and UBSan, all tests under CTest on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
build=build/ci

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=address
cmake --build "$build" -j "$jobs"

# LeakSanitizer is off: system libraries (X11, fontconfig) keep their
# allocations to the end; JUCE's own leak detector watches our objects.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# A JACK dummy server for the audio tests, stopped however the tests end.
jack_server="sv-tests-$$"
bash scripts/jack-dummy.sh start "$jack_server"
trap 'bash scripts/jack-dummy.sh stop "$jack_server"' EXIT
export SV_TEST_JACK_SERVER="$jack_server"

xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
