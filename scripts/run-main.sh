#!/usr/bin/env bash
# Sets up everything and runs the host program against a local object store
# that serves the stand-in plug-in and a startup configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/main
program="$build/host/SonvellaDaw_artefacts/RelWithDebInfo/SonvellaDaw"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_BUILD_TESTS=OFF -DSV_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)" --target SonvellaDaw objectstore_published

# The object store stand-in, on loopback only, for as long as the host runs.
port_file=$(mktemp)
rm -f "$port_file"
python3 standins/objectstore/objectstore.py --root "$build/objectstore" --port-file "$port_file" --quiet &
store_pid=$!
stop_store() { kill "$store_pid" 2>/dev/null || true; wait "$store_pid" 2>/dev/null || true; rm -f "$port_file"; }
trap stop_store EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for _ in $(seq 100); do
    [ -s "$port_file" ] && break
    kill -0 "$store_pid" 2>/dev/null || { echo "The local object store did not start." >&2; exit 1; }
    sleep 0.1
done
[ -s "$port_file" ] || { echo "The local object store did not start in time." >&2; exit 1; }

export SONVELLA_OBJECT_STORE="http://localhost:$(cat "$port_file")"
echo "Local object store: $SONVELLA_OBJECT_STORE (serving $build/objectstore)"

# Without a sound card the host finds no ALSA device: a JACK dummy server
# gives it a real, real-time paced device instead.
if ! grep -q '^ *[0-9]' /proc/asound/cards 2>/dev/null; then
    jack_server="sv-main-$$"
    bash scripts/jack-dummy.sh start "$jack_server"
    trap 'bash scripts/jack-dummy.sh stop "$jack_server"; stop_store' EXIT
    export JACK_DEFAULT_SERVER="$jack_server" JACK_NO_START_SERVER=1
    echo "No sound card: audio runs on the JACK dummy server '$jack_server'."
fi

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: running on a virtual X display."
    xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
else
    "$program" "$@"
fi
