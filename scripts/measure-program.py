#!/usr/bin/env python3
"""Program-level figures of the built host beside two anchors: a minimal JUCE
program that shows no plug-in, and a plain JUCE host of the same stand-in
plug-in (its editor in a window of the host's size, on the same device).

Run by scripts/measure-program.sh under a virtual display, with a JACK dummy
server and the local object store already running (their addresses in the
environment). Launches the host and the anchors in turn, several rounds, and
prints the figures with median, minimum and maximum, then the table rows
("SVROW|...") that scripts/run-benchmarks.sh collects. Ratios are taken
between medians of the same interleaved rounds, so a busy machine shifts both
sides alike.

Environment:
  SV_MEASURE_ROUNDS         rounds of host/anchor launches (default 5)
  SV_MEASURE_IDLE_SECONDS   length of the idle window (default 10)
  SV_SOAK_SECONDS           length of the command soak (default 600)
"""

import fcntl
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# Program tests and this script share JUCE's machine-wide single-instance lock
# of the host: launches of SonvellaDaw take turns through this file.
PROGRAM_LOCK = "/tmp/sv-program-tests.lock"
LOADED_LINE = "create_sonvella_editor"
SHOWN_LINE = "window_shown"
LAUNCH_TIMEOUT = 120.0
# Long enough for the login view's open animation (0.5 s) and the first
# exchanges with the plug-in to be over: the idle window starts after it.
SETTLE_SECONDS = 3.0

ROUNDS = int(os.environ.get("SV_MEASURE_ROUNDS", "5"))
IDLE_SECONDS = float(os.environ.get("SV_MEASURE_IDLE_SECONDS", "10"))
SOAK_SECONDS = float(os.environ.get("SV_SOAK_SECONDS", "600"))
SOAK_INTERVAL_MS = 300


def cpu_seconds(pid):
    """CPU time of all live threads of the process, from the scheduler's
    nanosecond counters (finer than the tick counts of /proc/PID/stat)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def wakeups(pid):
    """Context switches of all live threads: each is one wake-up (or one
    preemption) of a thread of the process."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for {pid}")


def stop(process):
    if process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class HostSetup:
    """A private home for the host: settings choosing the JACK device, its own
    pipe, registry file and bus log."""

    def __init__(self, root, host):
        self.host = host
        self.home = os.path.join(root, "home")
        settings = os.path.join(self.home, ".config", "Sonvella")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "SonvellaDaw.settings"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="audioSetup" '
                    'val="&lt;DEVICESETUP deviceType=&quot;JACK&quot; audioOutputDeviceName=&quot;system&quot; '
                    'audioInputDeviceName=&quot;system&quot;/&gt;"/>\n</PROPERTIES>\n')
        self.bus_log = os.path.join(root, "bus.log")
        self.environment = dict(os.environ)
        self.environment.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "SONVELLA_HOST_PIPE": os.path.join(self.home, "svStandalone"),
            "SONVELLA_REGISTRY_FILE": os.path.join(self.home, "no-registry"),
            "SONVELLA_OPEN_LOG": os.path.join(self.home, "opened.txt"),
            "SONVELLA_BUS_LOG": self.bus_log,
        })
        # The plug-in runs as the real client does, without a control folder.
        self.environment.pop("SONVELLA_STANDIN_DIR", None)
        self.environment.pop("SONVELLA_STANDIN_COMMAND_LOOP_MS", None)

    def bus_lines(self):
        try:
            with open(self.bus_log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []


class Launch:
    """One launch of a program, timed from the start of the process to a signal
    that it is ready."""

    def __init__(self, argv, environment, ready, lock=None):
        self.lock = lock
        self.output = tempfile.TemporaryFile()
        started = time.monotonic()
        self.process = subprocess.Popen(argv, env=environment, stdout=subprocess.PIPE if ready is None else self.output,
                                        stderr=self.output, stdin=subprocess.DEVNULL)
        self.seconds = None
        deadline = started + LAUNCH_TIMEOUT
        while time.monotonic() < deadline:
            if (ready or self.ready_on_stdout)():
                self.seconds = time.monotonic() - started
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.002)
        self.close()
        raise RuntimeError(f"{argv[0]} did not get ready:\n{self.last_output()}")

    def ready_on_stdout(self):
        # Only the minimal program prints: one line once its window has painted.
        import select
        readable, _, _ = select.select([self.process.stdout], [], [], 0.002)
        return bool(readable) and SHOWN_LINE in self.process.stdout.readline().decode(errors="replace")

    @property
    def pid(self):
        return self.process.pid

    def last_output(self, chars=3000):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")[-chars:]

    def exit_status(self):
        code = self.process.returncode
        if code is None:
            return "still running"
        if code < 0:
            # Real-time signals have no name in the enumeration.
            try:
                return f"signal {-code} ({signal.Signals(-code).name})"
            except ValueError:
                return f"signal {-code}"
        return f"exit code {code}"

    def close(self):
        stop(self.process)
        if self.lock is not None:
            fcntl.flock(self.lock, fcntl.LOCK_UN)
            self.lock.close()
            self.lock = None


def launch_host(setup, extra_environment=None):
    open(setup.bus_log, "w").close()
    lock = open(PROGRAM_LOCK, "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    environment = dict(setup.environment)
    environment.update(extra_environment or {})
    try:
        return Launch([setup.host], environment, lambda: LOADED_LINE in setup.bus_lines(), lock)
    except Exception:
        # A launch that did not get ready has released the lock already.
        if not lock.closed:
            fcntl.flock(lock, fcntl.LOCK_UN)
            lock.close()
        raise


def idle_figures(launch):
    """CPU share of one core, resident memory and wake-ups per second over the
    idle window."""
    time.sleep(SETTLE_SECONDS)
    cpu_before, switches_before, wall_before = cpu_seconds(launch.pid), wakeups(launch.pid), time.monotonic()
    time.sleep(IDLE_SECONDS)
    cpu_after, switches_after, wall_after = cpu_seconds(launch.pid), wakeups(launch.pid), time.monotonic()
    wall = wall_after - wall_before
    return (100.0 * (cpu_after - cpu_before) / wall, resident_kib(launch.pid) / 1024.0,
            (switches_after - switches_before) / wall)


def soak_resident_mib(launch):
    """Resident memory of the host in the soak. A host that has ended fails
    the soak with how it ended and what it printed last."""
    try:
        if launch.process.poll() is None:
            return resident_kib(launch.pid) / 1024.0
    except (RuntimeError, OSError):
        pass  # it ended between the look and the read
    try:
        launch.process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        pass
    raise RuntimeError(f"the host ended during the soak ({launch.exit_status()}); its last output:\n"
                       f"{launch.last_output()}")


def host_window_size(environment):
    """The outer size of the host's main window, for the minimal program."""
    try:
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=environment, capture_output=True, text=True,
                              timeout=10).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    for line in tree.splitlines():
        match = re.search(r'"Sonvella[^"]*":.*?\s(\d+)x(\d+)\+', line)
        if match:
            return match.group(1), match.group(2)
    return None


def spread(values, unit, digits):
    return (f"{statistics.median(values):.{digits}f} {unit} (min {min(values):.{digits}f}, "
            f"max {max(values):.{digits}f})")


def main():
    build = os.path.abspath(sys.argv[1])
    host = os.path.abspath(sys.argv[2])
    anchor = os.path.join(build, "benchmarks", "program", "sv_minimal_juce_program")
    plain = os.path.join(build, "benchmarks", "program", "sv_plain_plugin_host")
    for program in (host, anchor, plain):
        if not os.access(program, os.X_OK):
            sys.exit(f"Not built: {program}")

    with tempfile.TemporaryDirectory(prefix="sv-measure-") as root:
        setup = HostSetup(root, host)

        # The first launch downloads and installs the plug-in; every measured
        # launch finds it installed.
        print("Installing the stand-in plug-in through a first launch...", flush=True)
        first = launch_host(setup)
        time.sleep(SETTLE_SECONDS)
        size = host_window_size(setup.environment) or ("383", "634")
        first.close()
        print(f"Host window: {size[0]}x{size[1]}; the anchors show one of that size.", flush=True)
        # The plain host loads the copy that the host installed.
        bundle = os.path.join(setup.home, ".config", "Sonvella", "SonvellaLib.vst3")

        everyone = ("host", "anchor", "plain")
        figures = {who: {"launch": [], "cpu": [], "memory": [], "wakeups": []} for who in everyone}

        for round_number in range(ROUNDS):
            # Rotate who goes first, so that a drift in the machine's load
            # does not fall on one side only.
            order = everyone[round_number % 3:] + everyone[:round_number % 3]
            for who in order:
                if who == "host":
                    launch = launch_host(setup)
                elif who == "anchor":
                    launch = Launch([anchor, *size], setup.environment, None)
                else:
                    launch = Launch([plain, bundle, *size], setup.environment, None)
                try:
                    cpu, memory, rate = idle_figures(launch)
                finally:
                    launch.close()
                figures[who]["launch"].append(launch.seconds * 1000.0)
                figures[who]["cpu"].append(cpu)
                figures[who]["memory"].append(memory)
                figures[who]["wakeups"].append(rate)
                print(f"round {round_number + 1} {who:6}: ready after {launch.seconds * 1000.0:7.1f} ms, "
                      f"idle CPU {cpu:6.3f} % of a core, {rate:6.0f} wake-ups/s, resident {memory:6.1f} MiB", flush=True)

        # The soak: the plug-in sends view, size and swap commands in a loop.
        print(f"Soak: {SOAK_SECONDS:.0f} s of commands from the plug-in, one every {SOAK_INTERVAL_MS} ms...", flush=True)
        soak = launch_host(setup, {"SONVELLA_STANDIN_COMMAND_LOOP_MS": str(SOAK_INTERVAL_MS)})
        try:
            time.sleep(10.0)
            early = soak_resident_mib(soak)
            samples = [early]
            end = time.monotonic() + max(0.0, SOAK_SECONDS - 10.0)
            while time.monotonic() < end:
                time.sleep(min(30.0, max(0.0, end - time.monotonic())))
                samples.append(soak_resident_mib(soak))
            late = samples[-1]
            loads = setup.bus_lines().count(LOADED_LINE)
        finally:
            soak.close()
        print(f"Soak: resident {early:.1f} MiB after 10 s, {late:.1f} MiB at the end "
              f"(samples: {', '.join(f'{s:.1f}' for s in samples)}); the plug-in was loaded {loads} times", flush=True)

    host_figures, anchor_figures, plain_figures = figures["host"], figures["anchor"], figures["plain"]

    def ratio(key, against=None):
        other = anchor_figures if against is None else against
        return statistics.median(host_figures[key]) / max(1e-9, statistics.median(other[key]))

    print()
    print(f"Program-level figures, {ROUNDS} rounds, median (min, max):")
    print(f"  idle CPU, host:     {spread(host_figures['cpu'], '%', 3)}")
    print(f"  idle CPU, minimal:  {spread(anchor_figures['cpu'], '%', 3)}")
    print(f"  wake-ups, host:     {spread(host_figures['wakeups'], '/s', 0)}")
    print(f"  wake-ups, minimal:  {spread(anchor_figures['wakeups'], '/s', 0)}")
    print(f"  memory, host:       {spread(host_figures['memory'], 'MiB', 1)}")
    print(f"  memory, minimal:    {spread(anchor_figures['memory'], 'MiB', 1)}")
    print(f"  idle CPU, plain host: {spread(plain_figures['cpu'], '%', 3)}")
    print(f"  wake-ups, plain host: {spread(plain_figures['wakeups'], '/s', 0)}")
    print(f"  memory, plain host:   {spread(plain_figures['memory'], 'MiB', 1)}")
    print(f"  launch to plug-in loaded:   {spread(host_figures['launch'], 'ms', 0)}")
    print(f"  launch to window shown:     {spread(anchor_figures['launch'], 'ms', 0)}")
    print(f"  soak growth: {late - early:+.1f} MiB over {SOAK_SECONDS:.0f} s")

    rows = [
        ("Host idle CPU (editor shown)", spread(host_figures["cpu"], "% CPU", 3), "minimal JUCE program",
         spread(anchor_figures["cpu"], "% CPU", 3), f"{ratio('cpu'):.2f}x", "<= 1.5x"),
        ("Host idle memory", spread(host_figures["memory"], "MiB", 1), "minimal JUCE program",
         spread(anchor_figures["memory"], "MiB", 1), f"{ratio('memory'):.2f}x", "reported"),
        ("Host idle CPU (editor shown)", spread(host_figures["cpu"], "% CPU", 3), "plain JUCE host of the plug-in",
         spread(plain_figures["cpu"], "% CPU", 3), f"{ratio('cpu', plain_figures):.2f}x", "<= 1.2x"),
        ("Host wake-ups (editor shown)", spread(host_figures["wakeups"], "/s", 0), "plain JUCE host of the plug-in",
         spread(plain_figures["wakeups"], "/s", 0), f"{ratio('wakeups', plain_figures):.2f}x", "<= 1.2x"),
        ("Host idle memory", spread(host_figures["memory"], "MiB", 1), "plain JUCE host of the plug-in",
         spread(plain_figures["memory"], "MiB", 1), f"{ratio('memory', plain_figures):.2f}x", "reported"),
        ("Launch to plug-in loaded", spread(host_figures["launch"], "ms", 0), "minimal JUCE program, launch to window shown",
         spread(anchor_figures["launch"], "ms", 0), f"{ratio('launch'):.2f}x", "reported"),
        (f"Memory growth over {SOAK_SECONDS / 60:g} min of commands", f"{late - early:+.1f} MiB ({early:.1f} -> {late:.1f} MiB)",
         "the same run after 10 s", f"{early:.1f} MiB", f"{late / early:.3f}x", "no growth"),
    ]
    for row in rows:
        print("SVROW|" + "|".join(row))


if __name__ == "__main__":
    main()
