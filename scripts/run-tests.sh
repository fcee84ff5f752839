#!/usr/bin/env bash
# Sets up everything and runs every test: a Debug build with AddressSanitizer
# and UBSan running all tests, then a ThreadSanitizer build running the tests
# of code shared between threads (suites named *ThreadTest), all on a virtual
# X display, with a JACK dummy server as the audio device.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
display=(xvfb-run -a -s "-screen 0 1280x1024x24")

build=build/ci
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=address
cmake --build "$build" -j "$jobs"

# A JACK dummy server for the audio tests, stopped however the tests end.
jack_server="sv-tests-$$"
bash scripts/jack-dummy.sh start "$jack_server"
trap 'bash scripts/jack-dummy.sh stop "$jack_server"' EXIT
export SV_TEST_JACK_SERVER="$jack_server"

# LeakSanitizer is off: system libraries (X11, fontconfig) keep their
# allocations to the end; JUCE's own leak detector watches our objects.
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "${display[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=thread -DSV_BUILD_BENCHMARKS=OFF
cmake --build "$tsan" -j "$jobs" --target toolkit_tests host_tests relay_tests

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
    "${display[@]}" ctest --test-dir "$tsan" --output-on-failure -j "$jobs" --timeout 300 \
        --no-tests=error -R 'ThreadTest\.'
