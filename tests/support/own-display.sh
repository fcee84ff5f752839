#!/usr/bin/env bash
# The launcher of every test process (CTest runs each test, and each listing
# of tests, through it):
#
#   own-display.sh COMMAND [ARGUMENTS...]
#       runs COMMAND on an X display and with a /dev/shm of its own, so that
#       no other test's window can take the keyboard focus from its windows
#       or cover them and no other test's JACK clients can meet its own,
#       then fails if anything COMMAND started outlives it (such processes
#       are listed and ended) or if it left shared-memory objects under its
#       names (listed).
#   own-display.sh --leftovers NAME=VALUE
#       lists and ends the processes whose environment holds NAME=VALUE;
#       exits 1 if there were any.
#
# The display also runs an XSETTINGS manager that names the theme and the
# scale factor: JUCE then reads them there instead of forking
# /usr/bin/gsettings, and under a sanitizer such a fork in a threaded
# process can hang for ever before its exec.
set -u

# Lists the processes whose environment holds NAME=VALUE, ends them, and
# says so; returns 1 if there were any. Waits up to GRACE seconds for
# processes that are on their way out.
end_leftovers() {
    local entry=$1 grace=$2 pids=() deadline
    deadline=$((SECONDS + grace))
    while :; do
        # A zombie's environment reads as empty: only living processes count.
        mapfile -t pids < <(grep -lzxF -- "$entry" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3)
        [ ${#pids[@]} -gt 0 ] && [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    [ ${#pids[@]} -eq 0 ] && return 0

    echo "own-display: these processes outlived the test that started them ($entry):" >&2
    for pid in "${pids[@]}"; do
        echo "  $pid: $(tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline")" >&2
    done
    kill -KILL "${pids[@]}" 2>/dev/null
    return 1
}

# Lists the shared-memory objects that test process PID left under its
# names (segments "sv-test-PID-...", and of its own JACK servers the
# semaphores "jack_sem.UID_svtest-PID-N_CLIENT" and sockets
# "jack_svtest-PID-N_..."), which its programs use too; returns 1 if there
# were any. The test's /dev/shm is new and its alone: what is there, it made.
end_leftover_objects() {
    local pid=$1 objects=() object
    for object in /dev/shm/sv-test-$pid-* /dev/shm/jack_sem.*_svtest-$pid-* /dev/shm/jack_svtest-$pid-*; do
        [ -e "$object" ] && objects+=("$object")
    done
    [ ${#objects[@]} -eq 0 ] && return 0

    echo "own-display: tests left these shared-memory objects behind:" >&2
    printf '  %s\n' "${objects[@]}" >&2
    return 1
}

if [ "${1:-}" = "--leftovers" ]; then
    end_leftovers "$2" 0
    exit
fi

# The test, with everything it starts, also gets a /dev/shm of its own.
# JACK keeps its servers' registry, sockets and semaphores there, and libjack
# names a client's socket after the client alone ("JuceJackDummy" for every
# JUCE device scan): two processes of one user that open a client of one
# name at the same moment, on any servers, take each other's socket, and the
# open fails or hangs. In a mount namespace of its own, the test's JACK
# servers and clients meet no other test's. Only root may mount: another
# user mounts as root of a user namespace, and the test then runs in one
# more that maps the user back to itself.
case "${SV_OWN_SHM_STAGE:-}" in
"mount:$$")
    if ! mount -t tmpfs -o mode=1777 sv-test-shm /dev/shm; then
        echo "own-display: could not mount a /dev/shm of the test's own" >&2
        exit 1
    fi
    if [ -n "${SV_OWN_SHM_USER:-}" ]; then
        SV_OWN_SHM_STAGE="ready:$$" exec unshare --user --map-user="${SV_OWN_SHM_USER%:*}" \
            --map-group="${SV_OWN_SHM_USER#*:}" bash "$0" "$@"
    fi
    ;;
"ready:$$")
    ;;
*)
    namespace=(unshare --mount --propagation private)
    if [ "$(id -u)" -ne 0 ]; then
        namespace=(unshare --map-root-user --mount --propagation private)
        export SV_OWN_SHM_USER="$(id -u):$(id -g)"
    fi
    if ! "${namespace[@]}" true 2>/dev/null; then
        echo "own-display: a test needs a mount namespace of its own (for its /dev/shm), and unshare is not permitted here" >&2
        exit 1
    fi
    SV_OWN_SHM_STAGE="mount:$$" exec "${namespace[@]}" bash "$0" "$@"
    ;;
esac
unset SV_OWN_SHM_STAGE SV_OWN_SHM_USER

folder=$(mktemp -d "${TMPDIR:-/tmp}/sv-display.XXXXXX")
xvfb=0
settings=0

stop_display() {
    [ "$settings" -gt 0 ] && kill -TERM "$settings" 2>/dev/null
    [ "$xvfb" -gt 0 ] && kill -TERM "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$folder"
}
trap stop_display EXIT
trap 'exit 143' TERM INT  # until the test runs

# Waits up to 20 s until FILE holds PATTERN, while process PID lives; else
# says that WHAT did not start, with its LOG, and ends the script.
await_start() {
    local what=$1 pid=$2 file=$3 pattern=$4 log=$5
    for _ in $(seq 1000); do
        grep -q "$pattern" "$file" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    echo "own-display: $what did not start:" >&2
    cat "$log" >&2
    exit 1
}

# Xvfb picks a free display number and writes it to descriptor 3 once it
# accepts clients. It dies with this script however the script ends. (Keep
# GLX: Wine's Direct3D needs it to draw a window at all.)
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$folder/number" 2>"$folder/xvfb.log" &
xvfb=$!
await_start Xvfb "$xvfb" "$folder/number" '[0-9]' "$folder/xvfb.log"
display=":$(tr -dc '0-9' < "$folder/number")"

printf 'Net/ThemeName "Adwaita"\nGdk/WindowScalingFactor 1\n' > "$folder/xsettings"
DISPLAY=$display setpriv --pdeathsig KILL -- xsettingsd -c "$folder/xsettings" 2>"$folder/xsettings.log" &
settings=$!
await_start "the XSETTINGS manager" "$settings" "$folder/xsettings.log" 'Took ownership' "$folder/xsettings.log"

# Everything the test starts inherits the tag (with the test's name, from
# its filter), unless it sets an environment of its own.
tag="$*#$$"
filter=$(printf '%s\n' "$@" | sed -n 's/^--gtest_filter=//p' | head -n 1)
[ -n "$filter" ] && tag="$filter#$$"

# In the background, so that a TERM to this script reaches the test at once
# (a trap waits for a foreground command to end).
DISPLAY=$display SV_TEST_TAG=$tag "$@" &
test=$!
trap 'kill -TERM "$test" 2>/dev/null' TERM INT
wait "$test"
status=$?
while kill -0 "$test" 2>/dev/null; do
    wait "$test"
    status=$?
done

end_leftovers "SV_TEST_TAG=$tag" 10 || { [ "$status" -eq 0 ] && status=1; }
end_leftover_objects "$test" || { [ "$status" -eq 0 ] && status=1; }
exit "$status"
