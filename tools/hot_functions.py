#!/usr/bin/env python3
"""Lists the functions a session of the game runs, for the linker to lay them out side by side.

The kernel maps a program's code 64 KiB at a time around each page it first runs, so a few
functions called once, scattered over the 3 MiB of code, keep nearly all of it resident. With the
functions a session runs placed together (cmake/hot_functions.txt, given to the linker as its
symbol ordering file), the code the game keeps mapped is about what it runs. A name missing from
the list only costs memory, never correctness: rerun this after large changes to what a session
runs (a new level kind, a new screen).

It runs, under valgrind's callgrind (which records every instruction run):
  - the autopilot headless on levels 1, 2, 3 and 7 (the garbage run, the bike pursuit, on foot);
  - the game in a window for 90 frames (start-up, the main menu);
  - the GameFrameDefault benchmark for a few frames (the gameplay scene drawn, HUD and all);
and writes the symbols of the functions run, in the order the build laid them out.

    tools/hot_functions.py                      # build/release, writes cmake/hot_functions.txt
    tools/hot_functions.py --build build/x --out /tmp/hot.txt

Needs valgrind and SDL's offscreen video driver; takes a few minutes (the runs go in parallel).
"""

import argparse
import bisect
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def functions(binary):
    """(start, size, name) of the binary's functions, sorted by start."""
    out = subprocess.run(["nm", "--defined-only", "-S", binary], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "tTwW":
            found.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
    found.sort()
    return found


def addresses_run(profile, binary):
    """The instruction addresses of `binary` a callgrind profile (--dump-instr=yes) saw run."""
    binary = os.path.realpath(binary)
    names = {}
    ours = False
    position = 0
    seen = set()
    with open(profile) as f:
        for line in f:
            c = line[0]
            if c in "0123456789+-*":
                token = line.split(None, 1)[0]
                if token.startswith("0x"):
                    position = int(token, 16)
                elif c == "+":
                    position += int(token[1:])
                elif c == "-":
                    position -= int(token[1:])
                if ours:
                    seen.add(position)
            elif line.startswith(("ob=", "cob=")):
                m = re.match(r"c?ob=\((\d+)\)(?: (.*))?", line.strip())
                if m.group(2):
                    names[m.group(1)] = os.path.realpath(m.group(2))
                if line.startswith("ob="):
                    ours = names.get(m.group(1)) == binary
    return seen


def profile(command, env, out, log):
    full = ["valgrind", "--tool=callgrind", "--dump-instr=yes", "--callgrind-out-file=" + out] + command
    with open(log, "w") as f:
        code = subprocess.run(full, env=env, stdout=f, stderr=subprocess.STDOUT).returncode
    if code != 0:
        sys.exit("hot_functions: %s failed (exit %d), see %s" % (" ".join(command), code, log))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build", "release"), help="folder of the binaries")
    p.add_argument("--out", default=os.path.join(ROOT, "cmake", "hot_functions.txt"))
    a = p.parse_args()
    game = os.path.join(a.build, "binrun")
    bench = os.path.join(a.build, "binrun_bench")
    for binary in (game, bench):
        if not os.path.exists(binary):
            sys.exit("hot_functions: %s is missing: build the desktop release first" % binary)

    work = tempfile.mkdtemp(prefix="hot_functions.")
    data = os.path.join(work, "data")
    os.makedirs(data)
    window = dict(os.environ, SDL_VIDEODRIVER="offscreen", MESA_SHADER_CACHE_DIR=os.path.join(work, "shaders"))
    runs = []
    for level in (1, 2, 3, 7):
        runs.append((game, [game, "--headless", "--data-dir", data, "--autopilot", "--level", str(level), "--seed",
                            "1", "--seconds", "60"], dict(os.environ)))
    runs.append((game, [game, "--data-dir", data, "--frames", "90"], window))
    runs.append((bench, [bench, "--benchmark_filter=^GameFrameDefault", "--benchmark_min_time=0"],
                 dict(window, BINRUN_BENCH_FRAMES="20")))

    print("hot_functions: %d profiles in %s" % (len(runs), work), flush=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = [pool.submit(profile, command, env, os.path.join(work, "run%d.out" % i), os.path.join(work, "run%d.log" % i))
                for i, (_, command, env) in enumerate(runs)]
        for j in jobs:
            j.result()

    # Names run in any profile, laid out in the game binary's present order (source files stay together).
    run_names = set()
    tables = {}
    for i, (binary, _, _) in enumerate(runs):
        if binary not in tables:
            table = functions(binary)
            tables[binary] = (table, [t[0] for t in table])
        table, starts = tables[binary]
        for address in addresses_run(os.path.join(work, "run%d.out" % i), binary):
            k = bisect.bisect_right(starts, address) - 1
            if k >= 0 and address < table[k][0] + table[k][1]:
                run_names.add(table[k][2])
    ordered = list(dict.fromkeys(name for _, _, name in tables[game][0] if name in run_names))
    ordered += sorted(run_names - set(ordered))  # run only in the benchmark binary
    with open(a.out, "w") as f:
        f.write("\n".join(ordered) + "\n")
    shutil.rmtree(work)
    print("hot_functions: %d functions run, written to %s" % (len(ordered), a.out))


if __name__ == "__main__":
    main()
