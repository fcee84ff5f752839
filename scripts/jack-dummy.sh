#!/usr/bin/env bash
# Starts or stops a JACK server with the dummy back end under a name of its
# own: a real, real-time paced audio device on machines without a sound card.
#   scripts/jack-dummy.sh start NAME [RATE] [PERIOD]   (returns once it answers)
#   scripts/jack-dummy.sh stop NAME
# Clients reach it with JACK_DEFAULT_SERVER=NAME JACK_NO_START_SERVER=1.
set -euo pipefail

action=${1:?start or stop}
name=${2:?server name}
pidfile="${TMPDIR:-/tmp}/jack-dummy-$name.pid"

case "$action" in
start)
    rate=${3:-48000}
    period=${4:-512}
    log="${TMPDIR:-/tmp}/jack-dummy-$name.log"
    # No device reservation over D-Bus: there may be no session bus.
    JACK_NO_AUDIO_RESERVATION=1 nohup jackd -n "$name" --no-realtime -d dummy -r "$rate" -p "$period" \
        >"$log" 2>&1 </dev/null &
    echo $! >"$pidfile"
    for _ in $(seq 1 100); do
        if JACK_DEFAULT_SERVER="$name" JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1; then
            exit 0
        fi
        kill -0 "$(cat "$pidfile")" 2>/dev/null || break
        sleep 0.1
    done
    echo "JACK dummy server '$name' did not start; see $log" >&2
    exit 1
    ;;
stop)
    [ -f "$pidfile" ] || exit 0
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$pidfile"
    ;;
*)
    echo "usage: $0 start|stop NAME [RATE] [PERIOD]" >&2
    exit 2
    ;;
esac
