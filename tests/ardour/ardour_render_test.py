#!/usr/bin/env python3
"""Plays a short file through the built VST 2.4 plug-in in Ardour 7 (headless, from its Lua
interpreter) and checks what came out of the plug-in on Ardour's track against the processor's
own rendering of the same file.

The session script plays the file three times: with no plug-in (to measure the offset that the
player and the recorder add, and to show that the rest of the chain is transparent), through the
plug-in at its defaults, and through the plug-in after a Drive change; then it exports through the
plug-in. Two sessions run side by side, in three rounds, each in its own home folder: a session
that crashes, at the export or at its teardown, fails the test. Exit status 0 means every check
passed; each failure is printed.
"""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import time

RATE = 48000
LENGTH = RATE  # one second
BLOCK = 256  # the session's engine block length
# A new instance plays its first block with the circuits prepared for its initial rate (they
# follow the host's rate from the next block on) and then settles; in Ardour the plug-in has run
# on silence for a second before each pass, so the reference plays a second of silence first.
PREROLL = RATE
EXPECTED_NAMES = ["Input", "Level", "Drive", "Low", "High", "Presence", "Blend", "Bypass", "Quality"]
# The host's normalised values of the defaults: the six knobs at mid travel, the rest at zero.
EXPECTED_DEFAULTS = [0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.0, 0.0, 0.0]
DRIVE_INDEX = 2
CHANGED_DRIVE = 0.9  # normalised; the default is 0.5
# Ardour and the direct rendering run the same float arithmetic on the same samples; this allows
# for a few rounding steps of difference and is far below any audible change (-100 dBFS).
MATCH_TOLERANCE = 1e-5
MAX_OFFSET = 4096
LUA_TIMEOUT = 120
# Sessions that run side by side in each round, and rounds.
SESSIONS_AT_ONCE = 2
ROUNDS = 3


def make_input():
    """A bass note with an overtone on the left; a different, quieter signal on the right."""
    two_pi = 2.0 * math.pi
    left = [0.4 * math.sin(two_pi * 82.41 * n / RATE) + 0.1 * math.sin(two_pi * 1234.5 * n / RATE)
            for n in range(LENGTH)]
    right = [0.05 * math.sin(two_pi * 440.0 * n / RATE) for n in range(LENGTH)]
    return [to_float32(left), to_float32(right)]


def to_float32(values):
    return list(struct.unpack("<%df" % len(values), struct.pack("<%df" % len(values), *values)))


def write_channels(path, channels):
    with open(path, "wb") as f:
        for channel in channels:
            f.write(struct.pack("<%df" % len(channel), *channel))


def read_channels(path, count=2):
    with open(path, "rb") as f:
        data = f.read()
    n = len(data) // (4 * count)
    values = struct.unpack("<%df" % (n * count), data[:4 * n * count])
    return [list(values[c * n:(c + 1) * n]) for c in range(count)]


def max_difference(a, b, offset=0):
    n = min(len(a) - offset, len(b))
    return max(abs(a[k + offset] - b[k]) for k in range(n))


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x))


def gain_residual(y, x):
    """The part of y that no gain applied to x explains, relative to y: 0 for a scaled copy."""
    xx = sum(v * v for v in x)
    g = sum(a * b for a, b in zip(y, x)) / xx if xx > 0 else 0.0
    rest = math.sqrt(sum((a - g * b) ** 2 for a, b in zip(y, x)) / len(y))
    return rest / rms(y)


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        print("%s: %s" % ("ok  " if ok else "FAIL", what))
        if not ok:
            self.failures.append(what)
        return ok


def measure_offset(dry, source):
    """The lag at which the pass with no plug-in repeats the input, or None."""
    for lag in range(MAX_OFFSET):
        if all(max_difference(dry[c], source[c], lag) <= 1e-7 for c in range(2)):
            return lag
    return None


def prepare_seat(args, here, seat):
    """A private home and plug-in folder in which one session at a time runs; scans the plug-in
    there. Returns the session's environment, or None when the scanner failed."""
    home = os.path.join(seat, "home")
    vst_dir = os.path.join(seat, "vst")
    for d in (os.path.join(home, ".config", "ardour7", "scripts"),
              os.path.join(home, ".config", "ardour7", "export"), vst_dir):
        os.makedirs(d)
    shutil.copy(os.path.join(here, "file_player.lua"),
                os.path.join(home, ".config", "ardour7", "scripts", "roz_file_player.lua"))
    shutil.copy(os.path.join(here, "file_recorder.lua"),
                os.path.join(home, ".config", "ardour7", "scripts", "roz_file_recorder.lua"))
    shutil.copy(os.path.join(here, "float_export.preset"),
                os.path.join(home, ".config", "ardour7", "export", "roz_float_export.preset"))

    env = dict(os.environ, HOME=home, LXVST_PATH=vst_dir, VST_PATH=vst_dir)
    env.pop("DISPLAY", None)
    for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"):
        env.pop(name, None)

    # Ardour lists a VST 2.4 module only once its scanner has cached it, and will not load one
    # whose time stamp falls in the same second as that cache: scan a copy dated back.
    module = os.path.join(vst_dir, os.path.basename(args.plugin))
    shutil.copy(args.plugin, module)
    past = time.time() - 10
    os.utime(module, (past, past))
    scan_env = dict(env, LD_LIBRARY_PATH=os.pathsep.join(
        p for p in (args.ardour_lib, os.environ.get("LD_LIBRARY_PATH")) if p))
    scan = subprocess.run([args.scanner, "-f", module], env=scan_env, cwd=seat, timeout=60,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if scan.returncode != 0:
        print(scan.stdout)
        print("FAIL: the VST scanner returned %d" % scan.returncode)
        return None
    return env


def start_session(args, here, seat, env, input_path, name):
    """Starts one headless session in `seat`; returns its process and its output folder."""
    outputs = os.path.join(seat, name, "recorded")
    os.makedirs(outputs)
    log = open(os.path.join(seat, name, "ardour.log"), "w+")
    process = subprocess.Popen([args.lua, os.path.join(here, "render_session.lua"),
                                os.path.join(seat, name, "session"), input_path, outputs,
                                args.plugin_name, str(DRIVE_INDEX), str(CHANGED_DRIVE)],
                               env=env, cwd=seat, stdout=log, stderr=subprocess.STDOUT, text=True)
    return process, log, outputs


def check_session(checks, label, returncode, output, outputs, source, references):
    """Everything one session reported and recorded; False when it did not run to its end."""
    lines = output.splitlines()
    if not checks.check(returncode == 0 and "DONE" in lines,
                        "%s: the Ardour session ran to its end (status %d)" % (label, returncode)):
        print(output[-4000:])
        return False

    # What Ardour reports of the plug-in.
    reported = [line.split(" ", 3)[2:] for line in lines if line.startswith("PARAMETER ")]
    names = [name for _, name in reported]
    values = [float(value) for value, _ in reported]
    checks.check("PARAMETERS 9" in lines, "%s: Ardour counts nine parameters" % label)
    checks.check(names == EXPECTED_NAMES, "%s: the parameters are named %s" % (label, ", ".join(EXPECTED_NAMES)))
    checks.check(len(values) == len(EXPECTED_DEFAULTS)
                 and all(abs(v - d) <= 1e-6 for v, d in zip(values, EXPECTED_DEFAULTS)),
                 "%s: the parameters start at their defaults" % label)

    rendered = {}
    for name in ("dry", "plugin", "changed"):
        channels = read_channels(os.path.join(outputs, name + ".raw"))
        if not (checks.check(len(channels[0]) == LENGTH,
                             "%s: %s: %d samples per channel" % (label, name, len(channels[0])))
                and checks.check(all(math.isfinite(v) for c in channels for v in c),
                                 "%s: %s is finite" % (label, name))):
            return True
        rendered[name] = channels
    export = os.path.join(outputs, "export.wav")
    checks.check(os.path.isfile(export) and os.path.getsize(export) >= 4 * 2 * LENGTH,
                 "%s: the export through the plug-in wrote its file" % label)

    # The harness alone: the player and the recorder may shift the file by a fixed offset and must
    # leave it otherwise untouched.
    offset = measure_offset(rendered["dry"], source)
    if not checks.check(offset is not None, "%s: the pass with no plug-in repeats the input" % label):
        return True

    for name in ("plugin", "changed"):
        out = rendered[name]
        level = rms(out[0][offset:])
        checks.check(level > 0.01, "%s: %s is not silent (RMS %.4f)" % (label, name, level))
        distance = max_difference(out[0], source[0], offset)
        residual = gain_residual(out[0][offset:], source[0][:LENGTH - offset])
        checks.check(distance > 0.05 and residual > 0.1,
                     "%s: %s is not the input, nor a scaled copy of it (largest difference %.4f, "
                     "part unexplained by a gain %.3f)" % (label, name, distance, residual))
        for c in range(2):
            error = max_difference(out[c], references[name][c], offset)
            checks.check(error <= MATCH_TOLERANCE,
                         "%s: %s channel %d is the processor's output (largest difference %.3g, "
                         "harness offset %d)" % (label, name, c + 1, error, offset))

    change = max_difference(rendered["changed"][0], rendered["plugin"][0])
    checks.check(change > 0.01, "%s: the Drive change changes the output (largest difference %.4f)"
                 % (label, change))
    return True


def run(args):
    here = os.path.dirname(os.path.abspath(__file__))
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    seats = [os.path.join(work, "seat%d" % k) for k in range(SESSIONS_AT_ONCE)]
    environments = [prepare_seat(args, here, seat) for seat in seats]
    if None in environments:
        return 1

    source = make_input()
    input_path = os.path.join(work, "input.raw")
    write_channels(input_path, source)

    # The processor's own output for the same file and settings.
    padded = [[0.0] * PREROLL + c for c in source]
    padded_path = os.path.join(work, "input-preroll.raw")
    write_channels(padded_path, padded)
    references = {}
    for name, settings in (("plugin", []), ("changed", ["%d=%s" % (DRIVE_INDEX, CHANGED_DRIVE)])):
        path = os.path.join(work, "reference-%s.raw" % name)
        subprocess.run([args.reference, str(RATE), str(BLOCK), padded_path, path] + settings,
                       check=True, timeout=60)
        references[name] = [c[PREROLL:] for c in read_channels(path)]

    # Every round runs the sessions side by side: a plug-in that corrupts memory under the
    # timing of a second session (a crash at the export's end or at teardown) fails the round.
    checks = Checks()
    for round_number in range(1, ROUNDS + 1):
        started = [start_session(args, here, seat, env, input_path, "round%d" % round_number)
                   for seat, env in zip(seats, environments)]
        for k, (process, log, outputs) in enumerate(started):
            try:
                returncode = process.wait(timeout=LUA_TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                returncode = process.wait()
            log.seek(0)
            output = log.read()
            log.close()
            check_session(checks, "round %d, session %d" % (round_number, k + 1), returncode,
                          output, outputs, source, references)

    if checks.failures:
        print("%d check(s) failed; Ardour's output is in %s" % (len(checks.failures), work))
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--plugin", required=True, help="the built VST 2.4 module (.so)")
    parser.add_argument("--plugin-name", default="DEZ ROZ v2")
    parser.add_argument("--reference", required=True, help="the ardour_reference_render program")
    parser.add_argument("--work", required=True, help="a scratch folder (emptied first)")
    parser.add_argument("--lua", default="ardour7-lua")
    parser.add_argument("--scanner", default="/usr/lib/ardour7/ardour-vst-scanner")
    parser.add_argument("--ardour-lib", default="/usr/lib/ardour7")
    return run(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
