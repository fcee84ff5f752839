#!/usr/bin/env bash
# Measures the built host as a user runs it, beside two programs of our own (a
# minimal JUCE program, and a plain JUCE host of the same stand-in plug-in):
# idle CPU, wake-ups and memory with the plug-in's editor shown, the time from
# launch to the plug-in loaded, and memory over a soak of plug-in commands.
#   scripts/measure-program.sh BUILD_DIR
# BUILD_DIR holds an optimised build of the whole project (SonvellaDaw, the
# stand-in plug-in published into BUILD_DIR/objectstore, sv_minimal_juce_program
# and sv_plain_plugin_host). Prints "SVROW|..." table rows on standard output.
# SV_SOAK_SECONDS shortens the soak (default 600), SV_MEASURE_ROUNDS sets the
# rounds (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:?usage: $0 BUILD_DIR}")
config=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
host="$build/host/SonvellaDaw_artefacts/$config/SonvellaDaw"
for needed in "$host" "$build/benchmarks/program/sv_minimal_juce_program" \
              "$build/benchmarks/program/sv_plain_plugin_host" "$build/objectstore"; do
    [ -e "$needed" ] || { echo "Not built: $needed" >&2; exit 1; }
done

work=$(mktemp -d)
jack_server="sv-measure-$$"
store_pid=""
cleanup() {
    [ -n "$store_pid" ] && { kill "$store_pid" 2>/dev/null || true; wait "$store_pid" 2>/dev/null || true; }
    bash scripts/jack-dummy.sh stop "$jack_server"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The object store on loopback, serving the published stand-in to a fresh home.
python3 standins/objectstore/objectstore.py --root "$build/objectstore" --port-file "$work/port" --quiet &
store_pid=$!
for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
[ -s "$work/port" ] || { echo "The local object store did not start." >&2; exit 1; }
export SONVELLA_OBJECT_STORE="http://localhost:$(cat "$work/port")"

# Both programs open the same real-time paced device: a JACK dummy server of
# this run's own.
bash scripts/jack-dummy.sh start "$jack_server"
export JACK_DEFAULT_SERVER="$jack_server" JACK_NO_START_SERVER=1

xvfb-run -a -s "-screen 0 1280x1024x24" python3 scripts/measure-program.py "$build" "$host"
