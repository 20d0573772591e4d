#!/usr/bin/env python3
"""Runs the game's frame beside the bare reference program and prints how they compare.

The game is bench/game_frame_bench.cpp's GameFrameDefault (the gameplay scene of level 1 with the
autopilot driving, the chase camera and the HUD, at the quality the game starts with, 1280x720); the
reference is bench/reference (SDL2 + OpenGL ES 3.0, 2,000 lit instanced cubes and an ImGui window).
Both count a fixed number of frames after a warm-up and take fps as frames over wall time, through
SDL's offscreen driver. Each round runs the pair back to back, the order alternating, on two cores
(taskset -c 0,1) and on all cores; the figures are the medians over the rounds and the median of
the rounds' ratios (game / reference), which holds up best on a busy machine. Peak memory is each
process's peak resident set (ru_maxrss).

    tools/fps_pair.py                          # 5 rounds of 300 frames, build/release
    tools/fps_pair.py --rounds 3 --frames 200 --build build/plain-release
    tools/fps_pair.py --cores 0,1              # only the two-core pair
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def run(command, env):
    """Runs a command to its end; its standard output and its peak resident memory in MiB."""
    p = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    out = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    p.stdout.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("fps_pair: %s failed (exit %d)" % (" ".join(command), code))
    return out, usage.ru_maxrss / 1024.0


def game_fps(build, frames, pin):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", BINRUN_BENCH_FRAMES=str(frames))
    out, rss = run(pin + [os.path.join(build, "binrun_bench"), "--benchmark_filter=^GameFrameDefault",
                          "--benchmark_format=json"], env)
    runs = json.loads(out)["benchmarks"]
    if not runs or "fps" not in runs[0]:
        sys.exit("fps_pair: the GameFrameDefault benchmark gave no fps (is there a display driver?)")
    return runs[0]["fps"], rss


def reference_fps(build, frames, pin):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    out, rss = run(pin + [os.path.join(build, "binrun_reference"), "--frames", str(frames)], env)
    return json.loads(out.strip().splitlines()[-1])["fps"], rss


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build", "release"), help="folder of the binaries")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--frames", type=int, default=300, help="frames measured in each run")
    p.add_argument("--cores", nargs="+", default=["0,1", "all"],
                   help="CPU lists for taskset, 'all' for no pinning")
    a = p.parse_args()
    for binary in ("binrun_bench", "binrun_reference"):
        if not os.path.exists(os.path.join(a.build, binary)):
            sys.exit("fps_pair: %s/%s is missing: build the desktop release first" % (a.build, binary))

    print("frames %d, rounds %d, %d cores online, load %.1f" % (a.frames, a.rounds, os.cpu_count(),
                                                                 os.getloadavg()[0]))
    summary = []
    for cores in a.cores:
        pin = [] if cores == "all" else ["taskset", "-c", cores]
        label = "all cores" if cores == "all" else "cores " + cores
        game, ref, game_rss, ref_rss = [], [], [], []
        for r in range(a.rounds):
            pair = [("game", game_fps), ("reference", reference_fps)]
            if r % 2:
                pair.reverse()  # alternate who goes first, so a load swing hurts both alike
            got = {}
            for name, measure in pair:
                got[name] = measure(a.build, a.frames, pin)
            game.append(got["game"][0])
            game_rss.append(got["game"][1])
            ref.append(got["reference"][0])
            ref_rss.append(got["reference"][1])
            print("  %s round %d: game %.1f fps, reference %.1f fps, ratio %.2f" %
                  (label, r + 1, game[-1], ref[-1], game[-1] / ref[-1]), flush=True)
        ratios = [g / f for g, f in zip(game, ref)]
        summary.append((label, statistics.median(game), statistics.median(ref), statistics.median(ratios),
                        min(ratios), max(ratios), statistics.median(game_rss), statistics.median(ref_rss)))

    print()
    print("| run | game fps | reference fps | game / reference (min-max) | game peak RSS | reference peak RSS |")
    print("|---|---|---|---|---|---|")
    for label, g, f, ratio, lo, hi, grss, frss in summary:
        print("| %s | %.1f | %.1f | %.2fx (%.2f-%.2f) | %.0f MiB | %.0f MiB |" % (label, g, f, ratio, lo, hi, grss, frss))


if __name__ == "__main__":
    main()
