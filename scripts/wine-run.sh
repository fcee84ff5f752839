#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest (the cross build's emulator).
# Now and then Wine fails to start a program at all: it ends at once with an
# error and nothing printed. Such a start is tried once more; a program that
# printed anything, or ended well, is never run again.
out=$(mktemp)
trap 'rm -f "$out"' EXIT

for attempt in 1 2; do
    wine "$@" >"$out" 2>&1
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$attempt" -eq 2 ]; then
        break
    fi
    echo "wine-run: $1 ended at once with $status and printed nothing; starting it again" >&2
done

cat "$out"
exit "$status"
