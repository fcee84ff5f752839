#!/usr/bin/env bash
# The Windows stage: cross-builds the host, the relay and the stand-in
# plug-in for 64-bit Windows with MinGW-w64 (Release, as MinGW's Debug
# objects of JUCE link very slowly; optimised with -O1 instead of -O3, as
# this build only serves the tests and so compiles far quicker), checks the
# relay's VST3 entry point, and runs the Windows tests under Wine on one
# virtual display, in a Wine prefix of the build's own. (Not a display per
# test as on Linux: the prefix's one desktop process lives on one display,
# and windows of the prefix on other displays never get the keyboard focus.)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/win
jobs=$(nproc)
export WINEPREFIX="$PWD/$build/wine-prefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No downloads of Wine's .NET and HTML engines (nothing here needs them).
export WINEDLLOVERRIDES="mscoree,mshtml="

# The second half: this script again, on the virtual display.
if [ "${1:-}" = "--tests-on-display" ]; then
  # A persistent server (started before anything else uses the prefix, or
  # it finds the one that run started) and a fresh prefix made at once
  # (about ten seconds).
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i < /dev/null > /dev/null 2>&1
  # Boost.Interprocess names its shared memory after the boot: it reads
  # BootId, which a fresh Wine prefix lacks.
  wine reg add 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Memory Management\PrefetchParameters' \
       /v BootId /t REG_DWORD /d 1 /f < /dev/null > /dev/null 2>&1
  # One warm-up run: otherwise CTest waits on Wine's helper processes after
  # every test.
  wine cmd /c exit < /dev/null > /dev/null 2>&1
  status=0
  run="wine-$$"
  SV_TEST_RUN=$run ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 --no-tests=error < /dev/null || status=1
  wineserver -k || true
  # Nothing of the run may be left once Wine's own processes are gone.
  bash tests/support/own-display.sh --leftovers "SV_TEST_RUN=$run" || status=1
  exit "$status"
fi

bash scripts/mingw-image-libs.sh "$build/image-libs"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/WindowsMinGW.toolchain.cmake" \
      -DSV_MINGW_IMAGE_LIBS="$PWD/$build/image-libs/prefix" \
      -DSV_BUILD_BENCHMARKS=OFF -DSV_QUICK_OPTIMISATION=ON
cmake --build "$build" -j "$jobs"

# A host finds a VST3 module by its exported factory.
relay_module="$build/Sonvella.vst3/Contents/x86_64-win/Sonvella.vst3"
exports=$(x86_64-w64-mingw32-objdump -p "$relay_module")
if ! grep -qw GetPluginFactory <<< "$exports"; then
  echo "The Windows relay does not export GetPluginFactory" >&2
  exit 1
fi

xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --tests-on-display
