#!/usr/bin/env python3
"""Soak: the autopilot plays run after run of a level in one headless game, as the attract mode and QA
do, while the game's resident memory (VmRSS) is sampled. Prints the samples and the slope of RSS after a
warm-up, in MB an hour, fitted by least squares; a game that keeps memory per run shows it here.

Usage: tools/soak.py [--minutes 20] [--warmup 5] [--level 1] [--every 10] [--binary build/release/binrun]
                     [--scenes scenes] [--csv FILE]
Exits 1 when the game stops before the time is up (a crash, an error line) or the slope is 1 MB/h or more.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def slope_mb_per_hour(samples):
    """Least-squares slope of (seconds, kB) samples, in MB an hour."""
    n = len(samples)
    if n < 2:
        return float("nan")
    mean_t = sum(t for t, _ in samples) / n
    mean_k = sum(k for _, k in samples) / n
    var = sum((t - mean_t) ** 2 for t, _ in samples)
    cov = sum((t - mean_t) * (k - mean_k) for t, k in samples)
    return cov / var * 3600 / 1024 if var else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--minutes", type=float, default=20)
    parser.add_argument("--warmup", type=float, default=5, help="minutes left out of the slope")
    parser.add_argument("--level", type=int, default=1)
    parser.add_argument("--every", type=float, default=10, help="seconds between samples")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build/release/binrun"))
    parser.add_argument("--scenes", default=os.path.join(ROOT, "scenes"))
    parser.add_argument("--csv", help="also write the samples (seconds, runs, kB) here")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="binrun_soak_") as data:
        # The game and its scenes as they are now: a rebuild or a merge during the soak changes neither.
        binary = os.path.join(data, "binrun")
        shutil.copy2(args.binary, binary)
        scenes = os.path.join(data, "scenes")
        shutil.copytree(args.scenes, scenes)
        game = subprocess.Popen(
            [binary, "--headless", "--autopilot", "--level", str(args.level), "--runs", "1000000000",
             "--data-dir", os.path.join(data, "data"), "--scenes", scenes],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        runs = [0]
        errors = []

        def read_runs():
            for line in game.stdout:
                runs[0] += 1
                try:
                    if "error" in json.loads(line):
                        errors.append(line.strip())
                except ValueError:
                    errors.append(line.strip())

        reader = threading.Thread(target=read_runs, daemon=True)
        reader.start()
        samples = []  # (seconds, runs, kB)
        start = time.monotonic()
        stopped = False
        while time.monotonic() - start < args.minutes * 60:
            time.sleep(args.every)
            if game.poll() is not None:
                stopped = True
                break
            samples.append((time.monotonic() - start, runs[0], rss_kb(game.pid)))
            t, r, k = samples[-1]
            print(f"{t:7.0f} s  {r:6d} runs  {k:7d} kB", flush=True)
        game.kill()
        game.wait()

    if args.csv:
        with open(args.csv, "w") as out:
            out.write("seconds,runs,rss_kb\n")
            out.writelines(f"{t:.1f},{r},{k}\n" for t, r, k in samples)
    after = [(t, k) for t, _, k in samples if t >= args.warmup * 60]
    slope = slope_mb_per_hour(after)
    total_runs = samples[-1][1] if samples else 0
    first = after[0][1] if after else 0
    last = after[-1][1] if after else 0
    print(f"soak: level {args.level}, {args.minutes:g} min, {total_runs} runs; RSS {first} -> {last} kB "
          f"after {args.warmup:g} min of warm-up: {slope:+.2f} MB an hour")
    if stopped:
        print(f"soak: the game stopped after {samples[-1][0] if samples else 0:.0f} s", file=sys.stderr)
    for e in errors[:5]:
        print(f"soak: {e}", file=sys.stderr)
    return 1 if stopped or errors or not slope < 1.0 else 0


if __name__ == "__main__":
    sys.exit(main())
