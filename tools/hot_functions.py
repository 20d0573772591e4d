#!/usr/bin/env python3
"""Lists the functions a session of the game runs, for the linker to lay them out side by side.

The kernel maps a program's code 64 KiB at a time around each page it first runs, so a few
functions called once, scattered over the 3 MiB of code, keep nearly all of it resident. With the
functions a session runs placed together (cmake/hot_functions.txt, given to the linker as its
symbol ordering file), the code the game keeps mapped is about what it runs. A name missing from
the list only costs memory, never correctness: rerun this after changes to what a session runs (a
new level kind, a new screen, new functions on the frame's path); a function the list misses lands
past the listed ones and maps a 64 KiB window of its own.

It runs, under valgrind's callgrind (which records every instruction run):
  - the main sessions in a window: the menu for 320 frames (past the renderer's sweep of unused GPU
    objects every 300 frames); a level-1 run (the autopilot through the menus, the level selection
    and the shop, then 30 s of play: the first pickups and their sounds); the GameFrameDefault
    benchmark for a few frames (the gameplay scene drawn, HUD and all: the fps pair's game side);
  - the other level kinds in a window (a bike pursuit, level 3; on foot, level 7; 10 s of play each);
  - the autopilot headless on levels 1, 2, 3 and 7 (what QA's runs add: the headless loop, results).
Each session starts from an empty data folder, as a player's first start and the measured runs do.
Functions are grouped by which sessions run them. The main sessions' groups come first, laid out so
each main session runs one unbroken stretch of code (the level-1 run's in the middle, the menu's
part at one end, the benchmark's at the other); then the groups of the other level kinds and of the
headless runs. Within a group the functions keep the build's present order. Debian's ImGui is built
without a section per function, so each of its files moves whole, where its first listed function is.
The list ends with the read-only data's named objects but the type names of lambdas and classes
local to a function (150 KiB that nothing reads), which the linker then leaves at the data's end.

    tools/hot_functions.py                      # build/release, writes cmake/hot_functions.txt
    tools/hot_functions.py --build build/x --out /tmp/hot.txt

Needs valgrind and SDL's offscreen video driver; takes about 9 minutes (the menu's 320 frames), the
runs four at a time.
"""

import argparse
import bisect
import concurrent.futures
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def functions(binary):
    """(start, size, name) of the binary's functions, sorted by start. A symbol the object gives no
    size (the C runtime's start-up code) reaches to the next symbol."""
    out = subprocess.run(["nm", "--defined-only", "-S", "-n", binary], capture_output=True, text=True,
                         check=True).stdout
    found = []
    unsized = []
    starts = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 3:
            starts.append(int(parts[0], 16))
        if len(parts) == 4 and parts[2] in "tTwW":
            found.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
        elif len(parts) == 3 and parts[1] in "tT":
            unsized.append((int(parts[0], 16), parts[2]))
    starts = sorted(set(starts))
    for start, name in unsized:
        k = bisect.bisect_right(starts, start)
        if k < len(starts):
            found.append((start, starts[k] - start, name))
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


def read_only_data(binary):
    """The named objects of the binary's .rodata in their present order, less the type names of
    classes and lambdas local to a function (`_ZTSZ...`, each std::function's target type: only
    target_type() reads them, which the game never calls)."""
    start = end = 0
    sections = subprocess.run(["readelf", "-SW", binary], capture_output=True, text=True, check=True).stdout
    for line in sections.splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+\.rodata\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if m:
            start, end = int(m.group(1), 16), int(m.group(1), 16) + int(m.group(2), 16)
    out = subprocess.run(["nm", "--defined-only", "-n", binary], capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "rRV" and start <= int(parts[0], 16) < end:
            if not parts[2].startswith("_ZTSZ"):
                found.append(parts[2])
    return found


def group_order(groups, main_sessions, size):
    """The order of the groups of functions (each a set of the sessions that run them).

    The main sessions' groups (at most seven) are laid out so the stretches of code the main sessions
    run, from the first group each one uses to its last, add up to the least: every order is tried.
    Then the groups of the other sessions, those run by more sessions first."""
    main = set(main_sessions)
    first = [g for g in groups if g & main]
    weight = {g: sum(size.get(symbol, 0) for symbol in groups[g]) for g in groups}

    def stretches(order):
        total = 0
        for session in main_sessions:
            used = [i for i, g in enumerate(order) if session in g]
            total += sum(weight[g] for g in order[used[0]:used[-1] + 1]) if used else 0
        return total

    first = list(min(itertools.permutations(sorted(first, key=sorted)), key=stretches))
    rest = sorted((g for g in groups if not g & main), key=lambda g: (-len(g), sorted(g)))
    return first + rest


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

    def data(name):
        """An empty data folder of its own for each session, as the measured runs have (a first start
        writes the settings and the progress record)."""
        folder = os.path.join(work, name + ".data")
        os.makedirs(folder)
        return folder

    window = dict(os.environ, SDL_VIDEODRIVER="offscreen", MESA_SHADER_CACHE_DIR=os.path.join(work, "shaders"))
    # (name, binary, command, environment, main session?)
    runs = [("menu", game, [game, "--data-dir", data("menu"), "--frames", "320"], window, True),
            ("run", game, [game, "--data-dir", data("run"), "--autopilot", "--level", "1", "--seed", "1",
                           "--seconds", "30"], window, True),
            ("bench", bench, [bench, "--benchmark_filter=^GameFrameDefault", "--benchmark_min_time=0"],
             dict(window, BINRUN_BENCH_FRAMES="20"), True)]
    for level in (3, 7):
        name = "window%d" % level
        runs.append((name, game, [game, "--data-dir", data(name), "--autopilot", "--level", str(level), "--seed", "1",
                                  "--seconds", "10"], window, False))
    for level in (1, 2, 3, 7):
        name = "headless%d" % level
        runs.append((name, game, [game, "--headless", "--data-dir", data(name), "--autopilot", "--level", str(level),
                                  "--seed", "1", "--seconds", "60"], dict(os.environ), False))

    print("hot_functions: %d profiles in %s" % (len(runs), work), flush=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = [pool.submit(profile, command, env, os.path.join(work, name + ".out"), os.path.join(work, name + ".log"))
                for name, _, command, env, _ in runs]
        for j in jobs:
            j.result()

    # Which sessions run each function (by name: the game and the benchmark share the game's code).
    users = {}
    size = {}
    tables = {}
    for name, binary, _, _, _ in runs:
        if binary not in tables:
            table = functions(binary)
            tables[binary] = (table, [t[0] for t in table])
            for _, length, symbol in table:
                size.setdefault(symbol, length)
        table, starts = tables[binary]
        for address in addresses_run(os.path.join(work, name + ".out"), binary):
            k = bisect.bisect_right(starts, address) - 1
            if k >= 0 and address < table[k][0] + table[k][1]:
                users.setdefault(table[k][2], set()).add(name)
    # A function a main session runs is grouped by the main sessions that run it (at most seven
    # groups), any other by all the sessions that do.
    main_sessions = [name for name, _, _, _, main in runs if main]
    groups = {}
    for symbol, who in users.items():
        groups.setdefault(frozenset(who & set(main_sessions)) or frozenset(who), []).append(symbol)
    present = {symbol: i for i, (_, _, symbol) in enumerate(tables[game][0])}
    ordered = []
    for group in group_order(groups, main_sessions, size):
        ordered += sorted(groups[group], key=lambda symbol: (present.get(symbol, len(present)), symbol))
        print("  %5d functions %6.0f KiB  run by %s" % (len(groups[group]), sum(size.get(symbol, 0) for symbol in
              groups[group]) / 1024, ", ".join(sorted(group))))
    functions_run = len(ordered)
    # Then the read-only data, so the type names nobody reads end up together at its end.
    listed = set(ordered)
    ordered += [name for name in read_only_data(game) if name not in listed]
    with open(a.out, "w") as f:
        f.write("\n".join(ordered) + "\n")
    shutil.rmtree(work)
    print("hot_functions: %d functions run and %d read-only objects, written to %s" %
          (functions_run, len(ordered) - functions_run, a.out))


if __name__ == "__main__":
    main()
