#!/usr/bin/env python3
"""The gameplay city: streets, blocks of pastel buildings, a park, the depot, street props, the bins the
garbage run draws from, its two zones, the autopilot's road graph, the truck's spawn point and the sun.

    python3 tools/city_generator.py --seed 7 --out scenes/city/city_content.json --materials assets/materials.json
    python3 tools/city_generator.py --check                  # build for the seed and check it
    python3 tools/city_generator.py --check --file scenes/city/city_content.json
    python3 tools/city_generator.py --small ...              # 2 x 2 blocks, 6 bins, for fast tests

From Python: build_city(seed, small=False) returns the "City" root object; city_materials() the
materials it uses; check_city(root, ...) the list of problems and a summary. The same seed always
gives the same city. tools/city_layout.md describes the layout and the output format.
"""

import argparse
import json
import math
import os
import random
import sys

# Scale: 1 unit = 1 m, flat ground at y = 0, +X east (right), +Z north (forward).
STREET = 12.0  # kerb to kerb: two driving lanes of 6 m, traffic keeps right
LANE = 3.0  # a lane's middle, from the street's centre line
BLOCK = 60.0  # kerb to kerb, the 3 m pavement included
PITCH = BLOCK + STREET  # from one street's centre line to the next
PAVEMENT = 3.0
KERB = 0.15  # pavement height
ROAD_TOP = 0.02
NODE_STEP = 18.0  # road graph spacing along a street (72 m / 4)

# The bin and the point where the garbage run places its pickup zone, in the bin's own frame.
BIN_BODY = (0.8, 1.1, 0.8)
BIN_LID = (0.86, 0.1, 0.9)
BIN_FROM_KERB = 0.8  # the bin's centre, inside the pavement
PICKUP_RIGHT, PICKUP_AHEAD = 5.0, 1.2
BIN_Y = KERB + BIN_BODY[1] / 2  # the bin's pivot is the centre of its body

# Zones: square, so they read the same on streets running either way (the run moves the pickup zone but
# never turns it). Their pivot stands where the run puts it: at the height of a bin's pivot.
ZONE_SIZE = (8.0, 3.0, 8.0)
ZONE_RING = 7.0
TRUCK = (2.5, 8.0)  # width, length
JUNCTION_CLEARANCE = 10.0  # pickup points from the edge of a junction

FACADES = ["facade_sand", "facade_brick", "facade_sky", "facade_mint", "facade_cream"]
CARS = ["car_red", "car_blue", "car_white", "car_yellow"]


def city_materials():
    """Every material the city uses. Textured ones are white: the generated textures carry the palette
    tone themselves, and the renderer multiplies colour and texture."""
    white = "#ffffff"
    m = {
        "grass": {"color": white, "texture": "grass"},
        "asphalt": {"color": white, "texture": "asphalt"},
        "pavement": {"color": white, "texture": "pavement"},
        "roof": {"color": white, "texture": "roof"},
        "lane_marks": {"color": "#f2f2ec"},
        "bin": {"color": "#1c5433"},
        "bin_lid": {"color": "#facc29"},
        "zone_pickup": {"color": "#52f07a", "transparent": True, "emissive": True, "alpha": 0.5},
        "zone_drop": {"color": "#4a9cff", "transparent": True, "emissive": True, "alpha": 0.5},
        "tree_trunk": {"color": "#74543a"},
        "tree_crown": {"color": "#6aab58"},
        "bench_wood": {"color": "#a8764a"},
        "metal": {"color": "#5b6068"},
        "lamp_light": {"color": "#fff1c4", "emissive": True},
        "gravel": {"color": "#d9cfb0"},
        "stone": {"color": "#bdb8ad"},
        "water": {"color": "#6fb3d6"},
        "concrete": {"color": "#b5b3ad"},
        "depot_wall": {"color": "#e4ddcb"},
        "depot_door": {"color": "#4a5058"},
        "sign_board": {"color": "#2f9a55"},
        "container": {"color": "#3d7a4f"},
        "car_red": {"color": "#c8553d"},
        "car_blue": {"color": "#4f7cac"},
        "car_white": {"color": "#eeeeea"},
        "car_yellow": {"color": "#e8c547"},
        "car_glass": {"color": "#3f5566"},
    }
    for f in FACADES:
        m[f] = {"color": white, "texture": f}
    return dict(sorted(m.items()))


# ----------------------------------------------------------------------------------------------------
# Scene objects


def num(x):
    """Rounded to millimetres, so files are stable and small; integral values are written as ints."""
    v = round(float(x), 3)
    if v == int(v):
        return int(v)
    return v


def vec(v):
    return [num(c) for c in v]


def obj(name, position=None, rotation=None, scale=None, layer=None, tag=None, components=None,
        children=None, active=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = vec(position)
    if rotation is not None and any(abs(c) > 1e-9 for c in rotation):
        o["rotation"] = vec(rotation)
    if scale is not None:
        o["scale"] = vec(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def renderer(mesh, *materials, shadows=True):
    c = {"type": "MeshRenderer", "mesh": mesh, "materials": list(materials)}
    if not shadows:
        c["castShadows"] = False
    return c


def box_collider(center=(0, 0, 0), size=(1, 1, 1), trigger=False):
    return {"type": "BoxCollider", "center": vec(center), "size": vec(size), "isTrigger": trigger}


def yaw_of(dx, dz):
    """The Y rotation (degrees) that turns +Z (forward) towards (dx, dz)."""
    return math.degrees(math.atan2(dx, dz))


def ground_box(name, cx, cz, sx, sz, height, material, y0=0.0, shadows=False):
    """A flat visual box on the ground layer; the truck drives on the one ground collider below."""
    return obj(name, (cx, y0 + height / 2, cz), scale=(sx, height, sz), layer=12,
               components=[renderer("box", material, shadows=shadows)])


def solid_box(name, cx, y0, cz, sx, sy, sz, *materials, yaw=0.0):
    """A scaled box standing on y0 on the scenery layer, its collider the same box."""
    return obj(name, (cx, y0 + sy / 2, cz), (0, yaw, 0), (sx, sy, sz), layer=11,
               components=[renderer("box", *materials), box_collider()])


# ----------------------------------------------------------------------------------------------------
# The plan


class Plan:
    """Where things go: road lines, blocks and their roles. Street lines are numbered 0..n in both
    directions; block (i, j) lies between lines i and i+1 (x) and j and j+1 (z); the city is centred
    on the origin."""

    def __init__(self, blocks):
        self.n = blocks
        self.depot = (0, max(0, blocks // 2 - 1))  # west edge: its gate opens onto the outer street
        self.park = (blocks // 2, blocks // 2)

    def line(self, i):
        return (i - self.n / 2) * PITCH

    def block_box(self, i, j):
        """Kerb to kerb: (x0, z0, x1, z1)."""
        h = STREET / 2
        return (self.line(i) + h, self.line(j) + h, self.line(i + 1) - h, self.line(j + 1) - h)

    def span(self):
        return self.n * PITCH + STREET


class Side:
    """One side of a block and the street segment beside it. `n` points from the block to the street,
    `u` along the segment, `t` measures metres along it from its first junction's centre."""

    def __init__(self, plan, i, j, which):
        self.which = which
        x0, z0, x1, z1 = plan.block_box(i, j)
        if which in ("S", "N"):
            self.u = (1.0, 0.0)
            self.n = (0.0, -1.0) if which == "S" else (0.0, 1.0)
            self.start = plan.line(i)  # x of the segment's first junction
            self.kerb = z0 if which == "S" else z1
            self.street = ("StreetX", i, j if which == "S" else j + 1)
        else:
            self.u = (0.0, 1.0)
            self.n = (-1.0, 0.0) if which == "W" else (1.0, 0.0)
            self.start = plan.line(j)
            self.kerb = x0 if which == "W" else x1
            self.street = ("StreetZ", i if which == "W" else i + 1, j)
        # Traffic keeps right: in the lane beside this kerb the kerb is on the driver's right.
        self.h = (self.n[1], -self.n[0])

    def point(self, t, off):
        """World (x, z) at `t` along the segment and `off` metres from the kerb towards the street."""
        if self.u == (1.0, 0.0):
            return (self.start + t, self.kerb + off * self.n[1])
        return (self.kerb + off * self.n[0], self.start + t)


def pickup_of(position, yaw):
    """Where the garbage run puts the zone: 5 m along the bin's right, 1.2 m along its forward."""
    a = math.radians(yaw)
    right = (math.cos(a), -math.sin(a))
    fwd = (math.sin(a), math.cos(a))
    return (position[0] + PICKUP_RIGHT * right[0] + PICKUP_AHEAD * fwd[0],
            position[2] + PICKUP_RIGHT * right[1] + PICKUP_AHEAD * fwd[1])


def bin_pose(side, t_pickup):
    """A bin on the pavement at the kerb, turned so that its pickup point lands in the middle of the
    lane beside it at `t_pickup`, ahead of the bin in the lane's direction of travel."""
    across = BIN_FROM_KERB + LANE  # bin centre to lane middle, straight across the street
    reach = math.hypot(PICKUP_RIGHT, PICKUP_AHEAD)
    along = math.sqrt(reach * reach - across * across)
    px, pz = side.point(t_pickup, LANE)
    bx = px - across * side.n[0] - along * side.h[0]
    bz = pz - across * side.n[1] - along * side.h[1]
    v = (px - bx, pz - bz)
    yaw = yaw_of(v[0], v[1]) - yaw_of(PICKUP_RIGHT, PICKUP_AHEAD)
    yaw = (yaw + 180.0) % 360.0 - 180.0
    return (bx, BIN_Y, bz), round(yaw, 3)


# ----------------------------------------------------------------------------------------------------
# Pieces


def make_bin(name, position, yaw):
    sx, sy, sz = BIN_BODY
    lid = obj("Lid", (0, (sy + BIN_LID[1]) / 2 / sy, 0.02 / sz),
              scale=(BIN_LID[0] / sx, BIN_LID[1] / sy, BIN_LID[2] / sz), layer=11,
              components=[renderer("box", "bin_lid")])
    return obj(name, position, (0, yaw, 0), BIN_BODY, layer=11, tag="dustbin",
               components=[renderer("box", "bin"), box_collider()], children=[lid])


def make_zone(name, position, material):
    ring = obj("Ring", (0, 0.03 - position[1], 0), scale=(ZONE_RING, 1, ZONE_RING), layer=10,
               components=[renderer("ring", material, shadows=False)])
    center = (0, ZONE_SIZE[1] / 2 - position[1], 0)
    return obj(name, position, layer=10, tag="trigger",
               components=[box_collider(center, ZONE_SIZE, trigger=True)], children=[ring])


def make_lamp(name, x, z, yaw):
    """A street lamp; its parts get mesh colliders from the street furniture's traverseALL."""
    return obj(name, (x, KERB, z), (0, yaw, 0), layer=11,
               children=[obj("Pole", (0, 3, 0), scale=(0.18, 6, 0.18), layer=11,
                             components=[renderer("cylinder", "metal")]),
                         obj("Head", (0, 6, 0.45), scale=(0.35, 0.16, 1.1), layer=11,
                             components=[renderer("box", "lamp_light")])])


def make_bench(name, x, y, z, yaw):
    """A bench whose sitter looks along its +Z; its parts get mesh colliders like the lamps'."""
    return obj(name, (x, y, z), (0, yaw, 0), layer=11,
               children=[obj("Frame", (0, 0.21, 0), scale=(1.6, 0.42, 0.4), layer=11,
                             components=[renderer("box", "metal")]),
                         obj("Seat", (0, 0.45, 0), scale=(1.8, 0.08, 0.5), layer=11,
                             components=[renderer("box", "bench_wood")]),
                         obj("Back", (0, 0.72, -0.24), scale=(1.8, 0.42, 0.06), layer=11,
                             components=[renderer("box", "bench_wood")])])


def make_car(name, x, z, yaw, paint):
    """A parked car, 1.8 x 1.5 x 4.2 m, nose along +Z."""
    return obj(name, (x, 0, z), (0, yaw, 0), layer=11,
               components=[box_collider((0, 0.75, 0), (1.8, 1.5, 4.2))],
               children=[obj("Body", (0, 0.55, 0), scale=(1.8, 0.8, 4.2), layer=11,
                             components=[renderer("box", paint)]),
                         obj("Cabin", (0, 1.22, -0.2), scale=(1.6, 0.56, 2.2), layer=11,
                             components=[renderer("box", "car_glass")])])


def make_tree(name, x, z, size):
    """The tree's trunk, solid, and its crown, which goes in the canopy: a sphere collider that the
    canopy's traverseALL turns into a trigger, so the crown never blocks and the camera sees through."""
    trunk_h = 2.4 * size
    crown = 3.2 * size
    tree = obj(name, (x, 0, z), layer=11,
               components=[box_collider((0, trunk_h / 2, 0), (0.5, trunk_h, 0.5))],
               children=[obj("Trunk", (0, trunk_h / 2, 0), scale=(0.4, trunk_h, 0.4), layer=11,
                             components=[renderer("cylinder", "tree_trunk")])])
    top = obj("Crown" + name[len("Tree"):], (x, trunk_h + crown * 0.35, z), scale=(crown, crown * 0.9, crown),
              layer=11, components=[renderer("sphere", "tree_crown"), {"type": "SphereCollider", "radius": 0.5}])
    return tree, top


def make_building(name, x0, z0, x1, z1, height, facade):
    return obj(name, ((x0 + x1) / 2, height / 2, (z0 + z1) / 2), scale=(x1 - x0, height, z1 - z0),
               layer=11,
               components=[renderer("box", facade, "roof"), box_collider(),
                           {"type": "randomTexture", "mat": facade, "texs": list(FACADES)}])


def pavement_ring(plan, i, j, gap=None):
    """The 3 m pavements around a block, their raised edge the kerb. `gap` = (side, t0, t1) leaves a
    driveway open."""
    x0, z0, x1, z1 = plan.block_box(i, j)
    p = PAVEMENT
    pieces = [("S", x0, z0, x1, z0 + p), ("N", x0, z1 - p, x1, z1),
              ("W", x0, z0 + p, x0 + p, z1 - p), ("E", x1 - p, z0 + p, x1, z1 - p)]
    out = []
    for which, a0, b0, a1, b1 in pieces:
        parts = [(a0, b0, a1, b1)]
        if gap and gap[0] == which:
            side = Side(plan, i, j, which)
            g0, g1 = side.start + gap[1], side.start + gap[2]
            if side.u == (1.0, 0.0):
                parts = [(a0, b0, g0, b1), (g1, b0, a1, b1)]
            else:
                parts = [(a0, b0, a1, g0), (a0, g1, a1, b1)]
        for k, (c0, d0, c1, d1) in enumerate(parts):
            suffix = "" if len(parts) == 1 else "_%d" % k
            out.append(ground_box("Pavement_" + which + suffix, (c0 + c1) / 2, (d0 + d1) / 2, c1 - c0, d1 - d0,
                                  KERB, "pavement"))
    return out


def corner_lamps(plan, i, j):
    """Street lamps a third of the way along each side: the corners stay clear, so a truck can swing
    wide through a turn without clipping a pole."""
    x0, z0, x1, z1 = plan.block_box(i, j)
    lamps = []
    third_x, third_z = (x1 - x0) / 3, (z1 - z0) / 3
    spots = [(x0 + third_x, z0 + 1.2, 0, -1), (x1 - third_x, z1 - 1.2, 0, 1),
             (x0 + 1.2, z1 - third_z, -1, 0), (x1 - 1.2, z0 + third_z, 1, 0)]
    for k, (x, z, dx, dz) in enumerate(spots):
        lamps.append(make_lamp("Lamp_%d" % k, x, z, yaw_of(dx, dz)))
    return lamps


def split_plots(rng, rect, count):
    """Cuts a block's building area into `count` plots by straight cuts across the larger plots."""
    plots = [rect]
    while len(plots) < count:
        plots.sort(key=lambda r: (r[2] - r[0]) * (r[3] - r[1]), reverse=True)
        for k, (x0, z0, x1, z1) in enumerate(plots):
            w, d = x1 - x0, z1 - z0
            if max(w, d) >= 24.0:
                break
        else:
            return plots
        plots.pop(k)
        f = round(rng.uniform(0.38, 0.62) * (w if w >= d else d))
        if w >= d:
            plots += [(x0, z0, x0 + f, z1), (x0 + f, z0, x1, z1)]
        else:
            plots += [(x0, z0, x1, z0 + f), (x0, z0 + f, x1, z1)]
    return plots


def block_buildings(rng, plan, i, j):
    """2 to 6 buildings on a block, fronts on the pavement, yards between them; taller towards the
    middle of the city."""
    x0, z0, x1, z1 = plan.block_box(i, j)
    inner = (x0 + PAVEMENT, z0 + PAVEMENT, x1 - PAVEMENT, z1 - PAVEMENT)
    plots = split_plots(rng, inner, rng.randint(2, 6))
    plots.sort(key=lambda r: (r[1], r[0]))
    centre = (plan.n - 1) / 2
    middle = 1.0 - max(abs(i - centre), abs(j - centre)) / max(centre, 1.0)
    out = []
    for k, (a0, b0, a1, b1) in enumerate(plots):
        # Fronts stay on the pavement; sides shared with a neighbour plot leave a 1 m gap each.
        a0 += 0.5 if a0 == inner[0] else 1.0
        a1 -= 0.5 if a1 == inner[2] else 1.0
        b0 += 0.5 if b0 == inner[1] else 1.0
        b1 -= 0.5 if b1 == inner[3] else 1.0
        # Shallower than the plot, towards the street it fronts, so yards open behind.
        fronts = {"S": b0 < inner[1] + 1, "N": b1 > inner[3] - 1, "W": a0 < inner[0] + 1, "E": a1 > inner[2] - 1}
        if fronts["S"] != fronts["N"] and b1 - b0 > 16:
            depth = max(12.0, round((b1 - b0) * rng.uniform(0.6, 1.0)))
            b0, b1 = (b0, b0 + depth) if fronts["S"] else (b1 - depth, b1)
        elif fronts["W"] != fronts["E"] and a1 - a0 > 16:
            depth = max(12.0, round((a1 - a0) * rng.uniform(0.6, 1.0)))
            a0, a1 = (a0, a0 + depth) if fronts["W"] else (a1 - depth, a1)
        floors = rng.randint(3, 6 + int(round(7 * middle)))
        out.append(make_building("Building_%d" % k, a0, b0, a1, b1, 3.0 * floors, rng.choice(FACADES)))
    return out


# ----------------------------------------------------------------------------------------------------
# The city


def build_city(seed=7, small=False):
    """The "City" root object of the gameplay scene for `seed`: 6 x 6 blocks with 54 bins in the
    3 x 3 blocks of the town centre, or with `small` 2 x 2 blocks with 6 bins."""
    rng = random.Random(seed)
    plan = Plan(2 if small else 6)
    n = plan.n
    span = plan.span()
    roads, marks, blocks = [], [], []
    graph_nodes, graph_edges = [], []
    obstacles = []  # (x0, z0, x1, z1) of scenery footprints kept clear of pickup points

    # Streets: junction squares and the segments between them; a dashed centre line on each segment.
    for i in range(n + 1):
        for j in range(n + 1):
            roads.append(ground_box("Junction_%d_%d" % (i, j), plan.line(i), plan.line(j), STREET, STREET,
                                    ROAD_TOP, "asphalt"))
    for a in range(n + 1):
        for b in range(n):
            c = (plan.line(b) + plan.line(b + 1)) / 2
            roads.append(ground_box("StreetX_%d_%d" % (b, a), c, plan.line(a), BLOCK, STREET, ROAD_TOP, "asphalt"))
            roads.append(ground_box("StreetZ_%d_%d" % (a, b), plan.line(a), c, STREET, BLOCK, ROAD_TOP, "asphalt"))
            for k in range(5):
                t = plan.line(b) + 12.0 * (k + 1)
                marks.append(ground_box("Mark_X_%d_%d_%d" % (b, a, k), t, plan.line(a), 4.0, 0.15, 0.01,
                                        "lane_marks", y0=ROAD_TOP))
                marks.append(ground_box("Mark_Z_%d_%d_%d" % (a, b, k), plan.line(a), t, 0.15, 4.0, 0.01,
                                        "lane_marks", y0=ROAD_TOP))
    roads.append(obj("LaneMarks", children=marks))

    # Road graph: every junction, then nodes every 18 m along each segment's centre line.
    junction_node = {}
    for i in range(n + 1):
        for j in range(n + 1):
            junction_node[(i, j)] = len(graph_nodes)
            graph_nodes.append((plan.line(i), 0.0, plan.line(j)))
    street_nodes = {}  # (kind, a, b) -> node ids along the segment, junctions included
    for a in range(n + 1):
        for b in range(n):
            for kind in ("StreetX", "StreetZ"):
                first, last = ((b, a), (b + 1, a)) if kind == "StreetX" else ((a, b), (a, b + 1))
                ids = [junction_node[first]]
                t = NODE_STEP
                while t < PITCH - 1:
                    along = plan.line(b) + t
                    ids.append(len(graph_nodes))
                    graph_nodes.append((along, 0.0, plan.line(a)) if kind == "StreetX" else (plan.line(a), 0.0, along))
                    t += NODE_STEP
                ids.append(junction_node[last])
                street_nodes[(kind, a if kind == "StreetZ" else b, b if kind == "StreetZ" else a)] = ids
                graph_edges += [[ids[k], ids[k + 1]] for k in range(len(ids) - 1)]

    # The depot: a fenced yard on the west edge, its gate on the outer street, the drop-off zone inside.
    di, dj = plan.depot
    dx0, dz0, dx1, dz1 = plan.block_box(di, dj)
    gate_t = PITCH / 2
    gate_half = 7.0
    gate_z = plan.line(dj) + gate_t
    depot = pavement_ring(plan, di, dj, gap=("W", gate_t - gate_half, gate_t + gate_half))
    depot.append(ground_box("Yard", (dx0 + dx1) / 2, (dz0 + dz1) / 2, BLOCK - 2 * PAVEMENT, BLOCK - 2 * PAVEMENT,
                            ROAD_TOP, "concrete"))
    depot.append(ground_box("Driveway", dx0 + PAVEMENT / 2, gate_z, PAVEMENT, 2 * gate_half, ROAD_TOP, "concrete"))
    fx0, fz0, fx1, fz1 = dx0 + PAVEMENT + 0.15, dz0 + PAVEMENT + 0.15, dx1 - PAVEMENT - 0.15, dz1 - PAVEMENT - 0.15
    fence = [("Fence_S", fx0, fz0, fx1, fz0), ("Fence_N", fx0, fz1, fx1, fz1), ("Fence_E", fx1, fz0, fx1, fz1),
             ("Fence_W_0", fx0, fz0, fx0, gate_z - gate_half), ("Fence_W_1", fx0, gate_z + gate_half, fx0, fz1)]
    for name, a0, b0, a1, b1 in fence:
        sx, sz = max(a1 - a0, 0.3), max(b1 - b0, 0.3)
        depot.append(solid_box(name, (a0 + a1) / 2, 0, (b0 + b1) / 2, sx, 1.5, sz, "depot_wall"))
    shed = (dx1 - PAVEMENT - 21, gate_z - 18, dx1 - PAVEMENT - 1, gate_z + 18)
    depot.append(solid_box("Building", (shed[0] + shed[2]) / 2, 0, gate_z, shed[2] - shed[0], 10, shed[3] - shed[1],
                           "depot_wall", "roof"))
    depot.append(obj("Door", (shed[0] - 0.05, 2.75, gate_z), scale=(0.1, 5.5, 9), layer=11,
                     components=[renderer("box", "depot_door")]))
    drop = (dx0 + PAVEMENT + 18, BIN_Y, gate_z)
    for k in range(3):
        x = dx0 + PAVEMENT + 7 + 3.2 * k
        depot.append(make_car("Car_%d" % k, x, fz1 - 3.0, 180.0, CARS[k]))
    for k in range(2):
        depot.append(solid_box("Skip_%d" % k, dx0 + PAVEMENT + 8 + 5 * k, 0, fz0 + 2.5, 2.2, 1.6, 4.0, "container"))
    # The depot sign turns above the gate.
    sign_x, sign_z = dx0 + PAVEMENT / 2, gate_z + gate_half + 2.0
    depot.append(obj("Sign", (sign_x, KERB, sign_z), layer=11,
                     components=[box_collider((0, 4, 0), (0.35, 8, 0.35))],
                     children=[obj("Pole", (0, 4, 0), scale=(0.3, 8, 0.3), layer=11,
                                   components=[renderer("cylinder", "metal")]),
                               obj("Board", (0, 9, 0), scale=(4, 2, 0.25), layer=11,
                                   components=[renderer("box", "sign_board"),
                                               {"type": "rotate_script", "speed": 1.0, "rotationChange": 8.0}])]))
    # Street furniture (lamps, benches) stands in one branch whose traverseALL gives every part a mesh
    # collider at start: the colliders are the very shapes drawn, not boxes placed by hand.
    furniture = [obj("Depot", children=corner_lamps(plan, di, dj))]
    gate_road = street_nodes[("StreetZ", di, dj)][2]  # the node at t = 36 m lies in front of the gate
    assert abs(graph_nodes[gate_road][2] - gate_z) < 1e-6
    gate_node, drop_node = len(graph_nodes), len(graph_nodes) + 1
    graph_nodes += [(dx0 + PAVEMENT / 2, 0.0, gate_z), (drop[0], 0.0, drop[2])]
    graph_edges += [[gate_road, gate_node], [gate_node, drop_node]]

    # Blocks of buildings, and the park.
    for i in range(n):
        for j in range(n):
            if (i, j) == plan.depot:
                continue
            if (i, j) == plan.park:
                continue
            pieces = pavement_ring(plan, i, j) + block_buildings(rng, plan, i, j)
            blocks.append(obj("Block_%d_%d" % (i, j), children=pieces))
            furniture.append(obj("Block_%d_%d" % (i, j), children=corner_lamps(plan, i, j)))
    park, park_furniture, canopy = build_park(rng, plan)
    furniture.append(obj("Park", children=park_furniture))

    # Bins: along the streets of the town centre, the park's block and the eight around it, so that
    # one bin is never more than a few blocks from the next and a timed run can collect a good many.
    # Every side of a centre block gets a bin and some get a second, at the other end of the side;
    # the outer blocks stay quiet.
    sides = ["S", "N", "W", "E"]
    eligible = [(i, j) for j in range(n) for i in range(n)
                if (i, j) != plan.depot and abs(i - plan.park[0]) <= 1 and abs(j - plan.park[1]) <= 1]
    target = 6 if small else 54
    per_block = {b: target // len(eligible) for b in eligible}
    for b in rng.sample(eligible, target % len(eligible)):
        per_block[b] += 1
    bins, bin_sides = [], {}
    for b in eligible:
        assert per_block[b] <= 2 * len(sides), "more bins than a block has room for"
        picks = rng.sample(sides, min(len(sides), per_block[b]))
        picks += rng.sample(sides, per_block[b] - len(picks))
        for which in picks:
            side = Side(plan, b[0], b[1], which)
            if picks.count(which) == 1:
                t = rng.uniform(18.0, 54.0)
            elif which not in bin_sides.get(b, []):
                t = rng.uniform(16.0, 28.0)  # the first of two: the near end, their zones apart
            else:
                t = rng.uniform(44.0, 56.0)
            pos, yaw = bin_pose(side, round(t, 1))
            bins.append(make_bin("Bin_%02d" % len(bins), pos, yaw))
            bin_sides.setdefault(b, []).append(which)

    # Benches on quiet pavements facing the street, away from the bins.
    benches_at = [(i, j) for j in range(n) for i in range(n)
                  if (i, j) not in (plan.depot, plan.park) and len(set(bin_sides.get((i, j), []))) < 4]
    for k, b in enumerate(rng.sample(benches_at, min(12, len(benches_at)))):
        free = [s for s in sides if s not in bin_sides.get(b, [])]
        side = Side(plan, b[0], b[1], rng.choice(free))
        x, z = side.point(rng.uniform(24.0, 48.0), -2.3)
        group = next(g for g in furniture if g["name"] == "Block_%d_%d" % b)
        group["children"].append(make_bench("Bench", x, KERB, z, yaw_of(*side.n)))

    # The outer pavements, and a small car park outside the west edge, opposite the depot.
    edge = []
    for b in range(n):
        c = (plan.line(b) + plan.line(b + 1)) / 2
        lo, hi = plan.line(0) - STREET / 2 - PAVEMENT / 2, plan.line(n) + STREET / 2 + PAVEMENT / 2
        edge.append(ground_box("Pavement_W_%d" % b, lo, c, PAVEMENT, BLOCK, KERB, "pavement"))
        edge.append(ground_box("Pavement_E_%d" % b, hi, c, PAVEMENT, BLOCK, KERB, "pavement"))
        edge.append(ground_box("Pavement_S_%d" % b, c, lo, BLOCK, PAVEMENT, KERB, "pavement"))
        edge.append(ground_box("Pavement_N_%d" % b, c, hi, BLOCK, PAVEMENT, KERB, "pavement"))
    park_x = plan.line(0) - STREET / 2 - PAVEMENT - 7.0
    edge.append(ground_box("CarPark", park_x, gate_z, 12.0, 24.0, ROAD_TOP, "asphalt"))
    for k in range(4):
        edge.append(make_car("Car_%d" % k, park_x, gate_z - 9 + 6 * k, 90.0, CARS[(k + 1) % len(CARS)]))

    # Zones: the pickup zone starts beside the first bin; the drop-off zone stands in the depot yard.
    first = bins[0]
    px, pz = pickup_of(first["position"], first.get("rotation", [0, 0, 0])[1])
    zones = obj("Zones", children=[make_zone("PickupZone", (px, BIN_Y, pz), "zone_pickup"),
                                   make_zone("DropZone", drop, "zone_drop")])

    # The truck starts where the road from the depot meets the town centre, heading along its edge.
    ci = max(0, plan.park[0] - 1)
    spawn = (plan.line(ci) + LANE, 0.0, plan.line(dj) + NODE_STEP)

    ground_size = span + 2 * 80.0
    children = [
        obj("Ground", (0, 0, 0), layer=12,
            components=[box_collider((0, -0.5, 0), (ground_size, 1, ground_size))],
            children=[obj("Grass", (0, 0, 0), scale=(ground_size, 1, ground_size), layer=12,
                          components=[renderer("plane", "grass", shadows=False)])]),
        obj("Roads", children=roads),
        obj("Blocks", children=blocks),
        park,
        obj("StreetFurniture", components=[{"type": "traverseALL", "whatDoYouWantToDo": "setColliders"}],
            children=furniture),
        # Decor that must never block: authored with colliders, made triggers as the scene loads. The
        # second traverseALL writes the canopy's counts to the log (children, renderers, nodes).
        obj("Canopy", components=[{"type": "traverseALL", "whatDoYouWantToDo": "def"},
                                  {"type": "traverseALL", "whatDoYouWantToDo": "testTraverser"}],
            children=canopy),
        obj("Depot", children=depot),
        obj("Edge", children=edge),
        obj("Bins", children=bins),
        zones,
        obj("RoadGraph", components=[{"type": "RoadGraph", "nodes": [vec(p) for p in graph_nodes],
                                      "edges": graph_edges}]),
        # Marked in the debug view (F3) by a green post.
        obj("TruckSpawn", spawn, (0, 0, 0),
            components=[{"type": "gizmoZ", "type_": "line", "size_y": 4.0, "color": [0.2, 0.9, 0.3, 1.0]}]),
        obj("Sun", (0, 60, 0), (50, -30, 0),
            components=[{"type": "Light", "color": [1.0, 0.94, 0.82, 1.0], "intensity": 1.1, "shadows": True}]),
    ]
    return obj("City", (0, 0, 0), children=children)


def build_park(rng, plan):
    """The park block: gravel paths crossing at a fountain, trees, benches along the paths."""
    i, j = plan.park
    x0, z0, x1, z1 = plan.block_box(i, j)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    inner = BLOCK - 2 * PAVEMENT
    pieces = pavement_ring(plan, i, j)
    pieces.append(ground_box("Path_X", cx, cz, inner, 3.0, 0.03, "gravel"))
    pieces.append(ground_box("Path_Z", cx, cz, 3.0, inner, 0.03, "gravel"))
    pieces.append(obj("Fountain", (cx, 0.3, cz), scale=(7, 0.6, 7), layer=11,
                      components=[renderer("cylinder", "stone"), box_collider()],
                      children=[obj("Water", (0, 0.42, 0), scale=(0.86, 0.2, 0.86), layer=11,
                                    components=[renderer("cylinder", "water", shadows=False)])]))
    trees = []
    tries = 0
    while len(trees) < 16 and tries < 2000:
        tries += 1
        x = rng.uniform(x0 + PAVEMENT + 3, x1 - PAVEMENT - 3)
        z = rng.uniform(z0 + PAVEMENT + 3, z1 - PAVEMENT - 3)
        if abs(x - cx) < 5 or abs(z - cz) < 5:
            continue
        if any(math.hypot(x - a, z - b) < 7 for a, b in trees):
            continue
        trees.append((x, z))
    canopy = []
    for k, (x, z) in enumerate(trees):
        tree, crown = make_tree("Tree_%d" % k, x, z, rng.uniform(0.85, 1.25))
        pieces.append(tree)
        canopy.append(crown)
    furniture = []
    for k, (x, z, yaw) in enumerate([(cx + 10, cz + 2.6, 180), (cx - 10, cz - 2.6, 0),
                                     (cx + 2.6, cz - 10, -90), (cx - 2.6, cz + 10, 90)]):
        furniture.append(make_bench("Bench_%d" % k, x, 0, z, yaw))
    furniture += corner_lamps(plan, i, j)
    return obj("Park", children=pieces), furniture, canopy


# ----------------------------------------------------------------------------------------------------
# Checks: read the city as the engine will (transforms from the scene file), not from the plan.

KNOWN_KEYS = {"name", "tag", "layer", "active", "keepAlive", "position", "rotation", "scale", "components",
              "children"}
KNOWN_FIELDS = {
    "MeshRenderer": {"mesh", "materials", "castShadows", "receiveShadows"},
    "BoxCollider": {"center", "size", "isTrigger"},
    "Light": {"color", "intensity", "shadows"},
    "RoadGraph": {"nodes", "edges"},
    "randomTexture": {"mat", "texs"},
    "rotate_script": {"speed", "rotationChange"},
    "SphereCollider": {"center", "radius", "isTrigger"},
    "traverseALL": {"whatDoYouWantToDo"},
    "gizmoZ": {"size_y", "color", "type_"},
}
MESHES = {"box", "cylinder", "sphere", "plane", "capsule", "chevron", "ring"}


def matmul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)] for r in range(3)]


def euler_matrix(e):
    """Rotation of Euler degrees applied Z, then X, then Y (R = Ry Rx Rz)."""
    x, y, z = (math.radians(v) for v in e)
    rx = [[1, 0, 0], [0, math.cos(x), -math.sin(x)], [0, math.sin(x), math.cos(x)]]
    ry = [[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]]
    rz = [[math.cos(z), -math.sin(z), 0], [math.sin(z), math.cos(z), 0], [0, 0, 1]]
    return matmul(ry, matmul(rx, rz))


class Node:
    def __init__(self, o, path, parent):
        self.o, self.path = o, path
        r = euler_matrix(o.get("rotation", [0, 0, 0]))
        s = o.get("scale", [1, 1, 1])
        local = [[r[row][c] * s[c] for c in range(3)] for row in range(3)]
        p = o.get("position", [0, 0, 0])
        if parent:
            self.m = matmul(parent.m, local)
            self.rot = matmul(parent.rot, r)
            self.t = parent.point(p)
        else:
            self.m, self.rot, self.t = local, r, list(p)

    def point(self, p):
        return [self.t[r] + sum(self.m[r][c] * p[c] for c in range(3)) for r in range(3)]

    def axis(self, v):
        return [sum(self.rot[r][c] * v[c] for c in range(3)) for r in range(3)]

    def comp(self, kind):
        return next((c for c in self.o.get("components", []) if c.get("type") == kind), None)

    def box_footprint(self, center, size):
        """World (x0, z0, x1, z1) of a local box."""
        xs, zs = [], []
        for dx in (-0.5, 0.5):
            for dy in (-0.5, 0.5):
                for dz in (-0.5, 0.5):
                    w = self.point([center[0] + dx * size[0], center[1] + dy * size[1], center[2] + dz * size[2]])
                    xs.append(w[0])
                    zs.append(w[2])
        return (min(xs), min(zs), max(xs), max(zs))


def overlaps(a, b, margin=0.0):
    return a[0] < b[2] - margin and b[0] < a[2] - margin and a[1] < b[3] - margin and b[1] < a[3] - margin


def inside(p, box, margin=0.0):
    return box[0] + margin <= p[0] <= box[2] - margin and box[1] + margin <= p[1] <= box[3] - margin


def segment_distance(p, a, b):
    ax, az, bx, bz = a[0], a[2], b[0], b[2]
    dx, dz = bx - ax, bz - az
    L = dx * dx + dz * dz
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / L))
    return math.hypot(p[0] - ax - t * dx, p[1] - az - t * dz)


def check_city(root, materials=None, min_bins=48):
    """Problems (a list of messages naming the object) and a summary of counts."""
    problems = []
    nodes = []

    def walk(o, path, parent):
        if not isinstance(o, dict) or not isinstance(o.get("name"), str) or not o["name"]:
            problems.append("%s: an object without a name" % path)
            return
        here = path + "/" + o["name"]
        unknown = set(o) - KNOWN_KEYS
        if unknown:
            problems.append("%s: unknown keys %s" % (here, sorted(unknown)))
        for key in ("position", "rotation", "scale"):
            if key in o and (not isinstance(o[key], list) or len(o[key]) != 3 or
                             not all(isinstance(c, (int, float)) and not isinstance(c, bool) for c in o[key])):
                problems.append("%s: %s is not [x, y, z]" % (here, key))
                return
        node = Node(o, here, parent)
        nodes.append(node)
        for c in o.get("components", []):
            kind = c.get("type")
            if kind not in KNOWN_FIELDS:
                problems.append("%s: unknown component %r" % (here, kind))
                continue
            extra = set(c) - KNOWN_FIELDS[kind] - {"type", "enabled"}
            if extra:
                problems.append("%s: %s has unknown fields %s" % (here, kind, sorted(extra)))
            if kind == "MeshRenderer" and c.get("mesh") not in MESHES:
                problems.append("%s: unknown mesh %r" % (here, c.get("mesh")))
        names = [k.get("name") for k in o.get("children", [])]
        for dup in sorted({x for x in names if names.count(x) > 1}, key=str):
            problems.append("%s: two children named %r" % (here, dup))
        for k in o.get("children", []):
            walk(k, here, node)

    walk(root, "", None)
    if root.get("name") != "City":
        problems.append("the root is %r, not \"City\"" % root.get("name"))
    by_path = {n.path: n for n in nodes}

    # Materials and textures named by renderers and random textures exist.
    used = set()
    for n in nodes:
        for c in n.o.get("components", []):
            if c.get("type") == "MeshRenderer":
                used.update(c.get("materials", []))
            if c.get("type") == "randomTexture":
                used.add(c.get("mat"))
                textures = {m.get("texture") for m in (materials or {}).values()}
                for t in c.get("texs", []):
                    if materials is not None and t not in textures:
                        problems.append("%s: texture %r is on no material" % (n.path, t))
    if materials is not None:
        for m in sorted(used - set(materials)):
            problems.append("material %r is not in the materials file" % m)
        for name, wanted in city_materials().items():
            if name in used and materials.get(name) != wanted:
                problems.append("material %r differs from the generator's" % name)

    # Streets, junctions, the road graph.
    segments = [(n, n.box_footprint([0, 0, 0], [1, 1, 1])) for n in nodes
                if n.path.startswith("/City/Roads/Street")]
    junctions = [n.box_footprint([0, 0, 0], [1, 1, 1]) for n in nodes if n.path.startswith("/City/Roads/Junction")]
    graph = by_path.get("/City/RoadGraph")
    rg = graph.comp("RoadGraph") if graph else None
    gnodes, gedges = (rg.get("nodes", []), rg.get("edges", [])) if rg else ([], [])
    if not rg:
        problems.append("/City/RoadGraph: no RoadGraph component")
    for e in gedges:
        if len(e) != 2 or not all(isinstance(k, int) and 0 <= k < len(gnodes) for k in e) or e[0] == e[1]:
            problems.append("/City/RoadGraph: bad edge %s" % e)
            gedges = []
            break

    def near_edge(p):
        return min((segment_distance(p, gnodes[a], gnodes[b]) for a, b in gedges), default=1e9)

    # Scenery footprints the truck must not stand on.
    solids = []
    for n in nodes:
        col = n.comp("BoxCollider")
        if col and n.o.get("layer") == 11 and not col.get("isTrigger", False):
            solids.append((n, n.box_footprint(col.get("center", [0, 0, 0]), col.get("size", [1, 1, 1]))))
        elif n.path.startswith("/City/StreetFurniture/") and n.comp("MeshRenderer") and not col:
            solids.append((n, n.box_footprint([0, 0, 0], [1, 1, 1])))  # its mesh collider, made at start

    def lane_spot(p, label, heading=None):
        """A point in the middle of a driving lane, clear of junctions, with room for the truck."""
        seg = next(((s, box) for s, box in segments if inside(p, box)), None)
        if not seg:
            problems.append("%s: (%.1f, %.1f) is not on a street" % (label, p[0], p[1]))
            return
        s, box = seg
        along_x = box[2] - box[0] > box[3] - box[1]
        centre = (box[1] + box[3]) / 2 if along_x else (box[0] + box[2]) / 2
        off = abs((p[1] if along_x else p[0]) - centre)
        if abs(off - LANE) > 0.5:
            problems.append("%s: %.2f m from the centre line of %s, not in a lane's middle" % (label, off, s.path))
        gap = min(p[0] - box[0], box[2] - p[0]) if along_x else min(p[1] - box[1], box[3] - p[1])
        if gap < JUNCTION_CLEARANCE:
            problems.append("%s: %.1f m from a junction on %s" % (label, gap, s.path))
        half_w, half_l = TRUCK[0] / 2, TRUCK[1] / 2
        truck = ((p[0] - half_l, p[1] - half_w, p[0] + half_l, p[1] + half_w) if along_x
                 else (p[0] - half_w, p[1] - half_l, p[0] + half_w, p[1] + half_l))
        for o, f in solids:
            if overlaps(truck, f):
                problems.append("%s: the truck would stand on %s" % (label, o.path))
        for j in junctions:
            if inside(p, j):
                problems.append("%s: inside a junction" % label)
        if near_edge(p) > 4.0:
            problems.append("%s: %.1f m from the road graph" % (label, near_edge(p)))
        if heading is not None:
            h = heading
            if abs(h[1] if along_x else h[0]) > 1e-3:
                problems.append("%s: does not face along %s" % (label, s.path))

    # Bins and their pickup points.
    bins = [n for n in nodes if n.o.get("tag") == "dustbin"]
    if len(bins) < min_bins:
        problems.append("%d bins, at least %d wanted" % (len(bins), min_bins))
    pavements = [n.box_footprint([0, 0, 0], [1, 1, 1]) for n in nodes if n.o["name"].startswith("Pavement")]
    pickups = []
    for b in bins:
        if not b.path.startswith("/City/Bins/"):
            problems.append("%s: a bin outside /City/Bins" % b.path)
        if b.o.get("layer") != 11 or not b.comp("BoxCollider") or not b.comp("MeshRenderer"):
            problems.append("%s: a bin wants a renderer and a collider on layer 11" % b.path)
        lid = by_path.get(b.path + "/Lid")
        if not lid or not lid.comp("MeshRenderer") or lid.comp("MeshRenderer").get("materials") != ["bin_lid"]:
            problems.append("%s: no yellow lid" % b.path)
        right, fwd = b.axis([1, 0, 0]), b.axis([0, 0, 1])
        p = (b.t[0] + PICKUP_RIGHT * right[0] + PICKUP_AHEAD * fwd[0],
             b.t[2] + PICKUP_RIGHT * right[2] + PICKUP_AHEAD * fwd[2])
        pickups.append(p)
        lane_spot(p, b.path + " pickup")
        if not any(inside((b.t[0], b.t[2]), f, 0.3) for f in pavements):
            problems.append("%s: not on a pavement" % b.path)
    regions = {(round(x / PITCH), round(z / PITCH)) for x, z in pickups}
    if bins and len(bins) >= 48 and len(regions) < 12:
        problems.append("bins crowd together: their pickups fall in only %d of the city's cells" % len(regions))

    # Zones.
    def zone(path, material):
        z = by_path.get(path)
        if not z:
            problems.append("%s: missing" % path)
            return None
        col = z.comp("BoxCollider")
        if z.o.get("tag") != "trigger" or z.o.get("layer") != 10 or not col or not col.get("isTrigger"):
            problems.append("%s: wants tag \"trigger\", layer 10 and a trigger BoxCollider" % path)
        elif min(col.get("size", [1, 1, 1])[0], col.get("size", [1, 1, 1])[2]) < TRUCK[1] - 1:
            problems.append("%s: too small for the truck" % path)
        ring = by_path.get(path + "/Ring")
        mr = ring.comp("MeshRenderer") if ring else None
        if not mr or mr.get("mesh") != "ring" or mr.get("materials") != [material]:
            problems.append("%s/Ring: wants a \"ring\" renderer with %r" % (path, material))
        return z

    pz = zone("/City/Zones/PickupZone", "zone_pickup")
    if pz and pickups and math.hypot(pz.t[0] - pickups[0][0], pz.t[2] - pickups[0][1]) > 0.01:
        problems.append("/City/Zones/PickupZone: not at the first bin's pickup point")
    dz = zone("/City/Zones/DropZone", "zone_drop")
    if dz:
        col = dz.comp("BoxCollider") or {}
        f = dz.box_footprint(col.get("center", [0, 0, 0]), col.get("size", [1, 1, 1]))
        for o, s in solids:
            if overlaps(f, s):
                problems.append("/City/Zones/DropZone: overlaps %s" % o.path)
        if not any(math.hypot(g[0] - dz.t[0], g[2] - dz.t[2]) < 1.0 for g in gnodes):
            problems.append("/City/Zones/DropZone: no road graph node at it")

    # The road graph is one piece: every street, the depot and the drop-off zone reachable.
    if gnodes:
        links = {k: [] for k in range(len(gnodes))}
        for a, b in gedges:
            links[a].append(b)
            links[b].append(a)
        seen, todo = {0}, [0]
        while todo:
            for k in links[todo.pop()]:
                if k not in seen:
                    seen.add(k)
                    todo.append(k)
        if len(seen) != len(gnodes):
            problems.append("/City/RoadGraph: %d of %d nodes cannot be reached" % (len(gnodes) - len(seen), len(gnodes)))
        for s, box in segments:
            mid = ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)
            if near_edge(mid) > 0.5:
                problems.append("/City/RoadGraph: no edge along %s" % s.path)

    spawn = by_path.get("/City/TruckSpawn")
    if spawn:
        f = spawn.axis([0, 0, 1])
        lane_spot((spawn.t[0], spawn.t[2]), "/City/TruckSpawn", (f[0], f[2]))
    else:
        problems.append("/City/TruckSpawn: missing")
    sun = by_path.get("/City/Sun")
    if not sun or not sun.comp("Light"):
        problems.append("/City/Sun: no Light")

    colliders = sum(1 for n in nodes for c in n.o.get("components", []) if c.get("type") == "BoxCollider")
    summary = {
        "objects": len(nodes),
        "bins": len(bins),
        "buildings": sum(1 for n in nodes if n.comp("randomTexture")),
        "colliders": colliders,
        "triggers": sum(1 for n in nodes if (n.comp("BoxCollider") or {}).get("isTrigger")),
        "road_nodes": len(gnodes),
        "road_edges": len(gedges),
        "materials": len(used),
    }
    return problems, summary


# ----------------------------------------------------------------------------------------------------
# Files


def dumps(v, indent=0):
    """JSON with one line per object property that is itself a structure, and short things inline."""
    flat = json.dumps(v, separators=(", ", ": "))
    if len(flat) + indent <= 110 or not isinstance(v, (dict, list)):
        return flat
    pad, inner = " " * indent, " " * (indent + 1)
    if isinstance(v, list):
        return "[\n" + ",\n".join(inner + dumps(x, indent + 1) for x in v) + "\n" + pad + "]"
    items = [inner + json.dumps(k) + ": " + dumps(x, indent + 1) for k, x in v.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def write_text(path, text):
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f), None
    except OSError as e:
        return None, "%s: %s" % (path, e.strerror)
    except json.JSONDecodeError as e:
        return None, "%s:%d:%d: %s" % (path, e.lineno, e.colno, e.msg)


def merge_materials(path):
    """Adds or updates the city's materials in the shared materials file, keeping everyone else's."""
    current = {}
    if os.path.exists(path):
        current, error = read_json(path)
        if error:
            return error
        if not isinstance(current, dict):
            return "%s: expected an object of materials" % path
    current.update(city_materials())
    write_text(path, dumps(dict(sorted(current.items()))) + "\n")
    return None


def main(argv=None):
    ap = argparse.ArgumentParser(description="Generates (or checks) the gameplay city.")
    ap.add_argument("--seed", type=int, default=7, help="random seed (default 7); the same seed, the same city")
    ap.add_argument("--small", action="store_true", help="a 2 x 2 block city with 6 bins, for fast tests")
    ap.add_argument("--out", help="write the scene file {\"objects\": [City]} here")
    ap.add_argument("--materials", help="add the city's materials to this materials file (others are kept); "
                    "with --check, the file to check against (default assets/materials.json)")
    ap.add_argument("--check", action="store_true", help="check the city and print a summary; exit 1 on a fault")
    ap.add_argument("--file", help="with --check: check this scene file instead of a freshly built city")
    args = ap.parse_args(argv)

    if args.file:
        doc, error = read_json(args.file)
        if error:
            print(error, file=sys.stderr)
            return 1
        objects = doc.get("objects") if isinstance(doc, dict) else None
        if not isinstance(objects, list) or len(objects) != 1 or set(doc) != {"objects"}:
            print("%s: expected {\"objects\": [ one \"City\" object ]}" % args.file, file=sys.stderr)
            return 1
        root = objects[0]
        if not isinstance(root, dict):
            print("%s: the city root is not an object" % args.file, file=sys.stderr)
            return 1
    else:
        root = build_city(args.seed, args.small)

    if args.out:
        write_text(args.out, dumps({"objects": [root]}) + "\n")
    if args.materials and not args.check:
        error = merge_materials(args.materials)
        if error:
            print(error, file=sys.stderr)
            return 1

    if args.check:
        materials = None
        mpath = args.materials or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets",
                                               "materials.json")
        if os.path.exists(mpath):
            materials, error = read_json(mpath)
            if error:
                print(error, file=sys.stderr)
                return 1
        problems, summary = check_city(root, materials, min_bins=6 if args.small else 48)
        if not args.file and dumps(build_city(args.seed, args.small)) != dumps(root):
            problems.append("the same seed built two different cities")
        print("city: " + ", ".join("%s %d" % kv for kv in summary.items()))
        for p in problems:
            print("fault: " + p)
        print("%d fault(s)" % len(problems))
        return 1 if problems else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
