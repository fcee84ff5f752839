#!/usr/bin/env bash
# Sets up everything and runs every test twice: in a Debug build with
# AddressSanitizer and UBSan, then in a Debug build with ThreadSanitizer (the
# programs and plug-ins that tests start or load are built with the same
# sanitizer), with JACK dummy servers as the audio device. Each test process
# runs on a virtual X display of its own (tests/support/own-display.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

# The audio tests start JACK dummy servers of their own (each test has a
# /dev/shm of its own, where JACK's servers live). No client starts a server
# by itself: libjack would fork the test process to do it, and under
# ThreadSanitizer such a child can spin instead of exec.
export JACK_NO_START_SERVER=1

# Every process writes its sanitizer reports into the build's report folder
# (log_path), so that a report from a program a test started fails the run
# even when the test does not look at how that program ended.
reports_of() { echo "$PWD/$1/sanitizer-reports"; }

run_tests() {
    local build=$1 status=0
    local reports
    reports=$(reports_of "$build")
    rm -rf "$reports"
    mkdir -p "$reports"

    # Every process of the run carries SV_TEST_RUN; none may outlive it.
    # (Shared-memory objects cannot: each test has a /dev/shm of its own,
    # gone with it, and its launcher fails it for what it left there.)
    local run="$build-$$"
    SV_TEST_RUN=$run ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 --no-tests=error || status=1
    bash tests/support/own-display.sh --leftovers "SV_TEST_RUN=$run" || status=1

    for report in "$reports"/*; do
        [ -e "$report" ] || continue
        echo "==== $report"
        cat "$report"
        status=1
    done
    return "$status"
}

# Line tables only: enough for the sanitizers' reports, and far lighter.
asan=build/ci
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=address -DSV_DEBUG_LINES_ONLY=ON
# What the batched build could hide (a name two sources of a target declare
# with internal linkage, a using-directive at namespace scope), before any
# compile: found here, not one day as a broken batch far from the change.
python3 scripts/check-unity-batches.py "$asan"
cmake --build "$asan" -j "$jobs"

# LeakSanitizer is off: system libraries (X11, fontconfig) keep their
# allocations to the end; JUCE's own leak detector watches our objects.
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:log_path=$(reports_of "$asan")/asan" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$(reports_of "$asan")/ubsan" \
    run_tests "$asan"

# No benchmarks here: they measure nothing under ThreadSanitizer.
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=thread -DSV_BUILD_BENCHMARKS=OFF \
      -DSV_DEBUG_LINES_ONLY=ON
cmake --build "$tsan" -j "$jobs"

# The longest history, so that both sides of a report keep their stacks on a
# slow machine (the suppressions name a frame of either side).
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=7 suppressions=$PWD/tests/tsan.supp log_path=$(reports_of "$tsan")/tsan" \
    run_tests "$tsan"

# The Windows build, cross-compiled, and its tests under Wine.
bash scripts/run-windows-tests.sh
