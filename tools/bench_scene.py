#!/usr/bin/env python3
"""Writes the physics benchmark scenes into bench/scenes/.

Build index 0 is the full city: 2,000 static 12 x 12 m blocks (10/20/30/40 m tall) on a 20 m grid
around an empty 80 x 80 m plaza, 40 static bins on a 36 m ring, 40 small trigger zones on an 18 m
circle, two large zones, and the 8 t truck driven by a BenchDriver at about 12 kN below 30 km/h with a
steady steer, so that it circles the plaza through the small zones; the chase camera follows it.
Build index 1 is the same with the 200 blocks nearest the plaza.

    python3 tools/bench_scene.py        # then commit bench/scenes/
"""

import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "bench", "scenes")

WHEEL_RADIUS = 0.55
GEAR_RATIO = 2.5
DRIVE_FORCE = 12000.0  # N at the road


def blocks(count):
    cells = []
    for i in range(45):
        for j in range(45):
            x, z = (i - 22) * 20.0, (j - 22) * 20.0
            if abs(x) <= 40 and abs(z) <= 40:
                continue  # the plaza
            height = 10.0 * (1 + (i + j) % 4)
            cells.append((max(abs(x), abs(z)), x, z, height))
    cells.sort(key=lambda c: c[0])  # nearest the plaza first: a smaller city is the middle of the big one
    out = []
    for n, (_, x, z, height) in enumerate(cells[:count]):
        out.append({"name": "Block%04d" % n, "layer": 11, "position": [x, height / 2, z],
                    "components": [{"type": "BoxCollider", "size": [12, height, 12]}]})
    return out


def ring(name, count, radius, y, extra):
    out = []
    for i in range(count):
        a = i * 2 * math.pi / count
        obj = {"name": "%s%02d" % (name, i), "position": [round(radius * math.cos(a), 4), y,
                                                          round(radius * math.sin(a), 4)]}
        obj.update(json.loads(json.dumps(extra)))
        out.append(obj)
    return out


def scene(block_count):
    bin_body = {"tag": "dustbin", "components": [{"type": "BoxCollider", "size": [1, 1.2, 1]}]}
    zone = {"tag": "trigger", "layer": 10, "components": [{"type": "BoxCollider", "size": [3, 3, 3], "isTrigger": True}]}
    big_zone = {"tag": "trigger", "layer": 10,
                "components": [{"type": "BoxCollider", "size": [16, 6, 16], "isTrigger": True}]}
    truck = {
        "name": "Truck", "tag": "Player", "layer": 8, "position": [18, 1.25, 0], "rotation": [0, 180, 0],
        "components": [
            {"type": "Rigidbody", "mass": 8000},
            {"type": "BoxCollider", "center": [0, 1, 0], "size": [2.5, 3.2, 8]},
            {"type": "VehicleController", "maxSpeed": 30,
             "engineTorque": round(DRIVE_FORCE * WHEEL_RADIUS / GEAR_RATIO, 1)},
            {"type": "BenchDriver", "throttle": 1, "steer": 0.45},
        ],
        "children": [{"name": n} for n in ("WheelFR", "WheelFL", "WheelRR", "WheelRL")],
    }
    return {"objects": [
        {"name": "Ground", "layer": 12, "position": [0, -1, 0],
         "components": [{"type": "BoxCollider", "size": [1000, 2, 1000]}]},
        {"name": "City", "children": blocks(block_count)},
        {"name": "Bins", "children": ring("Bin", 40, 36.0, 0.6, bin_body)},
        {"name": "Zones", "children": ring("Zone", 40, 18.0, 1.5, zone) + [
            dict(big_zone, name="PlazaZone", position=[0, 3, 0]),
            dict(big_zone, name="CornerZone", position=[-25, 3, 25])]},
        truck,
        {"name": "Camera", "tag": "MainCamera",
         "components": [{"type": "VehicleCamera", "target": "/Truck", "lineOfSightMask": [11]}]},
    ]}


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {"0_bench.json": 2000, "1_bench200.json": 200}
    for name, count in files.items():
        with open(os.path.join(OUT, name), "w") as f:
            json.dump(scene(count), f, separators=(",", ":"))
            f.write("\n")
    with open(os.path.join(OUT, "build.json"), "w") as f:
        json.dump({"scenes": list(files)}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    main()
