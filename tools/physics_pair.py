#!/usr/bin/env python3
"""Times the bench city's physics step through our engine beside raw Bullet and Godot 3, and prints
how they compare.

The same content (bench/scenes/0_bench.json, or 1_bench200.json with --blocks 200, made by
tools/bench_scene.py) stepped four ways, each in its own process on one core:
  ours          bench/physics_scene_bench.cpp's BenchSceneStep: the physics system's whole step
  raw Bullet    bench/raw_bullet_bench.cpp's RawBulletCityStep: the content built straight in Bullet
  GodotPhysics  bench/godot/bench_city.gd in Debian's godot3-server, Godot's own physics engine
  Godot Bullet  the same with Godot's Bullet backend (--no-godot-bullet leaves it out)
All four warm up 200 steps (the truck up to speed and circling the plaza) and then take the step
as wall time over steps at 50 Hz: Google Benchmark's mean for the two of ours, and for Godot the
difference between frames with its physics server active and inactive (see bench_city.gd).
Each round runs every program once, the order turning round by round, so a swing of the machine's
load hurts all alike; the figures are the medians over the rounds and the median of the rounds'
ratios (ours / the other).

    scripts/install-deps --bench-godot        # Godot 3's headless server, once
    tools/physics_pair.py                      # 5 rounds on core 2, build/release
    tools/physics_pair.py --rounds 9 --core 3 --blocks 200
    tools/physics_pair.py --godot-city blocks  # Godot's city as one body per block
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GODOT = "godot3-server"


def run(command, env=None):
    p = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
    if p.returncode != 0:
        sys.exit("physics_pair: %s failed (exit %d):\n%s" % (" ".join(command), p.returncode, p.stderr[-2000:]))
    return p.stdout


def bench_step(build, name, blocks, pin):
    """One of our benchmarks: the mean wall time of a step in microseconds, and its counters."""
    out = run(pin + [os.path.join(build, "binrun_bench"), "--benchmark_filter=^BM_%s/blocks:%d$" % (name, blocks),
                     "--benchmark_format=json"])
    runs = json.loads(out)["benchmarks"]
    if len(runs) != 1 or runs[0].get("time_unit") != "us":
        sys.exit("physics_pair: BM_%s/blocks:%d gave no single run in microseconds" % (name, blocks))
    return runs[0]["real_time"], runs[0]


def godot_project(folder, engine):
    """A copy of bench/godot with the physics engine set, so the repository's copy is never written."""
    project = os.path.join(folder, engine)
    shutil.copytree(os.path.join(ROOT, "bench", "godot"), project)
    path = os.path.join(project, "project.godot")
    with open(path) as f:
        text = f.read()
    if '3d/physics_engine="GodotPhysics"' not in text:
        sys.exit("physics_pair: bench/godot/project.godot no longer names its physics engine")
    with open(path, "w") as f:
        f.write(text.replace('3d/physics_engine="GodotPhysics"', '3d/physics_engine="%s"' % engine))
    return project


def godot_step(project, scene, city, pairs, folder, pin):
    env = dict(os.environ, BENCH_SCENE=scene, BENCH_CITY=city, BENCH_PAIRS=str(pairs),
               XDG_DATA_HOME=folder, XDG_CONFIG_HOME=folder, XDG_CACHE_HOME=folder, LC_ALL="C.UTF-8")
    out = run(pin + [GODOT, "--path", project, "-s", "bench_city.gd", "--fixed-fps", "50"], env)
    lines = [l for l in out.splitlines() if l.startswith("{")]
    if not lines:
        sys.exit("physics_pair: %s printed no result in %s" % (GODOT, project))
    got = json.loads(lines[-1])
    if not got["oneStepPerFrame"]:
        sys.exit("physics_pair: Godot ran other than one physics step a frame: its figure would be wrong")
    return got["stepMicros"], got


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(ROOT, "build", "release"), help="folder of binrun_bench")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--core", default="2", help="CPU for taskset, 'all' for no pinning")
    p.add_argument("--blocks", type=int, choices=(2000, 200), default=2000)
    p.add_argument("--godot-city", choices=("cells", "blocks"), default="cells",
                   help="Godot's city: one static body per 64 m cell (as ours and raw Bullet) or per block")
    p.add_argument("--godot-pairs", type=int, default=40, help="active/inactive pairs of 500 frames")
    p.add_argument("--no-godot-bullet", action="store_true", help="leave out Godot's Bullet backend")
    a = p.parse_args()
    if not os.path.exists(os.path.join(a.build, "binrun_bench")):
        sys.exit("physics_pair: %s/binrun_bench is missing: build the release first" % a.build)
    if not shutil.which(GODOT):
        sys.exit("physics_pair: %s is missing: run scripts/install-deps --bench-godot" % GODOT)
    scene = os.path.join(ROOT, "bench", "scenes", "0_bench.json" if a.blocks == 2000 else "1_bench200.json")
    pin = [] if a.core == "all" else ["taskset", "-c", a.core]

    with tempfile.TemporaryDirectory(prefix="physics_pair.") as folder:
        programs = [
            ("ours", lambda: bench_step(a.build, "BenchSceneStep", a.blocks, pin)),
            ("raw Bullet", lambda: bench_step(a.build, "RawBulletCityStep", a.blocks, pin)),
        ]
        engines = ["GodotPhysics"] + ([] if a.no_godot_bullet else ["Bullet"])
        for engine in engines:
            project = godot_project(folder, engine)
            label = "GodotPhysics" if engine == "GodotPhysics" else "Godot Bullet"
            programs.append((label, lambda project=project: godot_step(project, scene, a.godot_city,
                                                                       a.godot_pairs, folder, pin)))

        print("bench city, %d blocks (Godot's city: %s), %d rounds on %s, load %.1f" % (
            a.blocks, a.godot_city, a.rounds, "all cores" if a.core == "all" else "core " + a.core,
            os.getloadavg()[0]))
        times = {label: [] for label, _ in programs}
        details = {}
        for r in range(a.rounds):
            shift = r % len(programs)
            got = {}
            for label, step in programs[shift:] + programs[:shift]:
                got[label], details[label] = step()
                times[label].append(got[label])
            print("  round %d: %s" % (r + 1, ", ".join("%s %.2f us" % (l, got[l]) for l, _ in programs)),
                  flush=True)

    ours = times["ours"]
    print("\n| step | median | min | ours / it (median of rounds) |")
    print("|---|---|---|---|")
    for label, _ in programs:
        ratios = [o / t for o, t in zip(ours, times[label])]
        print("| %s | %.2f us | %.2f us | %s |" % (label, statistics.median(times[label]), min(times[label]),
                                                   "" if label == "ours" else "%.2fx" % statistics.median(ratios)))
    truck = details.get("GodotPhysics", {})
    if truck:
        print("\nGodot's truck at the end: %.1f km/h, %.1f-%.1f m from the plaza's centre, %d zone enters/exits"
              % (truck["truckKmh"], truck["radiusMin"], truck["radiusMax"], truck["zoneEvents"]))


if __name__ == "__main__":
    main()
