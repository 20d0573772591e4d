#!/usr/bin/env python3
"""The bike pursuit of the gameplay scene (levels 3-6 and 9-20), for tools/gameplay_scene.py:

- `bike_paths(plan)`: /BikePaths, eight waypoint loops through the city's streets (children Path0..7,
  each a list of waypoints on the right-hand lane, ridden anticlockwise so that every corner is a
  wide left turn);
- `bike_pursuit(group)`: the object of one level group that carries controllerBikes and
  levelDesignBikes, with the two bikes (riders, bodies, three-material wheels, health bars) as its
  inactive children 0 and 1 and the pursuit's HUD as child 2;
- `LEVEL_DATA`: countdown, bike health and bike speed of every level (ART's level table).

    python3 tools/bike_pursuit.py        # prints the paths' lengths and the level table
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import city_generator as city  # noqa: E402
from scene_objects import obj  # noqa: E402

LANE = 3.0         # the right-hand lane's centre, from the street's centre line
TURN_RADIUS = 9.0  # a left turn's arc, round the block's kerb corner (6 m in from the crossing)
STEP = 24.0        # at most this far between two waypoints on a straight
ROAD_Y = city.ROAD_TOP

# The eight loops as street lines (i0, i1, j0, j1) of the 6 x 6 city: x lines i0..i1, z lines j0..j1.
# One bike up to level 8 rides path level - 1 (levels 3-6: paths 2-5); two bikes from level 9 ride one
# of paths 0-3 and one of paths 4-7.
LOOPS = [(0, 2, 0, 2), (4, 6, 0, 2), (0, 2, 4, 6), (4, 6, 4, 6),
         (2, 4, 1, 3), (1, 3, 3, 5), (3, 5, 2, 4), (2, 5, 0, 1)]

# level: (useTime, countdown s, bike health, bike speed m/s). Levels 1, 2, 7 and 8 hold no bikes; their
# entries keep the table in level order. The countdowns are the level controller's (gameplay_scene).
LEVEL_DATA = {
    1: (False, 0, 1, 6.0), 2: (False, 0, 1, 6.0),
    3: (True, 90, 1, 6.0), 4: (True, 110, 1, 6.5), 5: (True, 130, 2, 7.0), 6: (True, 150, 2, 7.5),
    7: (False, 0, 1, 6.0), 8: (False, 0, 1, 6.0),
    9: (True, 120, 1, 6.0), 10: (True, 125, 1, 6.5), 11: (True, 130, 1, 7.0), 12: (True, 135, 2, 7.0),
    13: (True, 140, 2, 7.0), 14: (True, 145, 2, 7.5), 15: (True, 150, 2, 7.5), 16: (True, 155, 2, 8.0),
    17: (True, 160, 3, 8.0), 18: (True, 170, 3, 8.0), 19: (True, 175, 3, 8.5), 20: (True, 180, 3, 8.5),
}
BIKE_LEVELS = [n for n in range(3, 21) if n not in (7, 8)]

BIKE_MATERIALS = {
    "bike_paint": {"color": "#d04a3a"},
    "bike_dark": {"color": "#2b2d31"},
    "bike_chrome": {"color": "#c9ccd1"},
    "rider_suit": {"color": "#c24a3c"},
    "rider_skin": {"color": "#e0b48c"},
    "helmet": {"color": "#f2f2ee"},
    "hp_back": {"color": "#1b1d22"},
}

HUD = "/Canvas"


def mesh(name, kind, position, scale, materials, rotation=None, children=None):
    return obj(name, position, rotation, scale, layer=14, children=children,
               components=[{"type": "MeshRenderer", "mesh": kind, "materials": list(materials)}])


# ----------------------------------------------------------------------------------------------------
# Paths

def right_of(d):
    """The right-hand side of a direction (dx, dz) on the ground (+X right of +Z)."""
    return (d[1], -d[0])


def loop_waypoints(plan, i0, i1, j0, j1):
    """Anticlockwise round the rectangle of street lines: east along j0, north along i1, west along j1,
    south along i0, on the right-hand lane, each corner an arc of TURN_RADIUS round the kerb corner."""
    x0, x1, z0, z1 = plan.line(i0), plan.line(i1), plan.line(j0), plan.line(j1)
    corners = [((x1, z0), (1, 0), (0, 1)), ((x1, z1), (0, 1), (-1, 0)),
               ((x0, z1), (-1, 0), (0, -1)), ((x0, z0), (0, -1), (1, 0))]
    arcs = []
    for (cx, cz), din, dout in corners:
        rin, rout = right_of(din), right_of(dout)
        # The arc's centre: the kerb corner inside the turn, TURN_RADIUS from both lanes.
        centre = (cx - (TURN_RADIUS - LANE) * (rin[0] + rout[0]), cz - (TURN_RADIUS - LANE) * (rin[1] + rout[1]))
        pts = []
        for k in range(4):  # 0, 30, 60, 90 degrees of the turn
            a = math.radians(30 * k)
            v = (math.cos(a) * rin[0] + math.sin(a) * rout[0], math.cos(a) * rin[1] + math.sin(a) * rout[1])
            pts.append((centre[0] + TURN_RADIUS * v[0], centre[1] + TURN_RADIUS * v[1]))
        arcs.append(pts)
    out = []
    for k, arc in enumerate(arcs):
        out.extend(arc)
        a, b = arc[-1], arcs[(k + 1) % 4][0]
        run = math.hypot(b[0] - a[0], b[1] - a[1])
        pieces = max(1, int(math.ceil(run / STEP)))
        out.extend((a[0] + (b[0] - a[0]) * s / pieces, a[1] + (b[1] - a[1]) * s / pieces) for s in range(1, pieces))
    return out


def loops_for(plan):
    if plan.n >= 6:
        return LOOPS
    # The small test city: its four blocks and the whole of it, repeated up to eight loops.
    n = plan.n
    small = [(0, n, 0, n)] + [(i, i + 1, j, j + 1) for i in range(n) for j in range(n)]
    return [small[k % len(small)] for k in range(8)]


def waypoint_marker(first):
    """The debug view's (F3) marker of a waypoint: a yellow cube, and a red post on a path's first
    waypoint, where its bike starts."""
    if first:
        return {"type": "gizmoZ", "type_": "line", "size_y": 3.0, "color": [0.9, 0.3, 0.2, 1.0]}
    return {"type": "gizmoZ", "size_y": 0.6, "color": [1.0, 0.85, 0.2, 1.0]}


def bike_paths(plan):
    paths = []
    for k, (i0, i1, j0, j1) in enumerate(loops_for(plan)):
        pts = loop_waypoints(plan, i0, i1, j0, j1)
        paths.append(obj("Path%d" % k, children=[
            obj("W%02d" % w, (x, ROAD_Y, z), components=[waypoint_marker(w == 0)]) for w, (x, z) in enumerate(pts)]))
    return obj("BikePaths", children=paths)


# ----------------------------------------------------------------------------------------------------
# Bikes

def rider(base):
    """A simple figure astride the bike: torso (the painted part, material 0), head with helmet, arms
    reaching for the bars, legs down to the pegs."""
    limbs = [
        mesh("Head", "sphere", (0, 0.62, 0.05), (0.3, 0.3, 0.3), ["rider_skin"]),
        mesh("Helmet", "sphere", (0, 0.7, 0.02), (0.36, 0.3, 0.38), ["helmet"]),
        mesh("ArmL", "box", (-0.22, 0.18, 0.3), (0.1, 0.1, 0.55), ["rider_suit"], (25, 0, 0)),
        mesh("ArmR", "box", (0.22, 0.18, 0.3), (0.1, 0.1, 0.55), ["rider_suit"], (25, 0, 0)),
        mesh("LegL", "box", (-0.2, -0.45, 0.12), (0.13, 0.6, 0.14), ["bike_dark"], (-20, 0, 0)),
        mesh("LegR", "box", (0.2, -0.45, 0.12), (0.13, 0.6, 0.14), ["bike_dark"], (-20, 0, 0)),
    ]
    return mesh("Rider", "box", (0, 1.35, -0.15), (0.42, 0.6, 0.28), ["rider_suit"], (15, 0, 0), children=limbs)


def health_bar(bike_path):
    """A bar above the bike on a screen canvas of its own: root HealthBar (hidden when the bike falls),
    Bar (placed over the bike every frame, the dark back), Fill (hp_bar, two levels below the root)."""
    fill = obj("Fill", components=[
        {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0.5], "sizeDelta": [-4, -4],
         "anchoredPosition": [2, 0]},
        {"type": "Image", "color": [0.35, 0.85, 0.35, 1], "fillMethod": 1, "fillAmount": 1, "raycastTarget": False}])
    bar = obj("Bar", components=[
        {"type": "UiRect", "anchorMin": [-1, -1], "anchorMax": [-1, -1], "pivot": [0.5, 1], "sizeDelta": [96, 14],
         "anchoredPosition": [0, 0]},
        {"type": "Image", "color": [0.1, 0.11, 0.13, 0.85], "raycastTarget": False},
        {"type": "UiWorldAnchor", "target": bike_path, "offset": [0, 2.7, 0], "maxDistance": 140}],
        children=[fill])
    return obj("HealthBar", components=[{"type": "Canvas", "sortOrder": -1}], children=[bar])


def bike(name, bike_path):
    """One enemy bike, inactive: a kinematic body the truck can ram, its path follower, its health.
    Its parts sit under Frame, the piece that tips over when the bike falls."""
    # Frame tips over onto its side when the bike falls (its motion waits, disabled, until then).
    fall = {"type": "glimoGeneric", "enabled": False, "mode": "rotate", "rot": [0, 0, 80], "time": 0.7,
            "easeT": "easeOutBounce", "loopT": "none", "isLocal": True}
    frame = obj("Frame", components=[fall], children=[
        mesh("Body", "box", (0, 0.78, 0), (0.42, 0.42, 1.3), ["bike_paint", "bike_dark"]),
        mesh("Tank", "box", (0, 1.02, 0.25), (0.5, 0.3, 0.45), ["bike_dark"]),
        mesh("Seat", "box", (0, 1.05, -0.35), (0.34, 0.12, 0.6), ["bike_dark"]),
        mesh("Engine", "box", (0, 0.5, 0.05), (0.36, 0.3, 0.5), ["bike_chrome"]),
        mesh("Fork", "box", (0, 0.75, 0.72), (0.08, 0.85, 0.08), ["bike_chrome"], (-20, 0, 0)),
        mesh("Bars", "box", (0, 1.2, 0.58), (0.75, 0.06, 0.06), ["bike_dark"]),
        mesh("Wheel1", "wheel", (0, 0.34, 0.82), (0.3, 0.68, 0.68), ["bike_dark", "bike_chrome", "bike_paint"]),
        mesh("Wheel2", "wheel", (0, 0.34, -0.78), (0.34, 0.68, 0.68), ["bike_dark", "bike_chrome", "bike_paint"]),
        rider("Rider"),
    ])
    parts = lambda p: bike_path + "/Frame/" + p  # noqa: E731
    return obj(name, active=False, layer=14, components=[
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "mass": 250.0},
        {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [0.9, 1.6, 2.3]},
        {"type": "PathFollower", "speed": 6.0},
        {"type": "healthScript", "totalHealth": 1, "damageRate": 1, "hp_bar": bike_path + "/HealthBar/Bar/Fill",
         "bc": {"playerHBody": parts("Rider"), "body": parts("Body"), "wheel1": parts("Wheel1"),
                "wheel2": parts("Wheel2")}},
    ], children=[frame, health_bar(bike_path)])


def pursuit_hud(me):
    """The pursuit's own HUD (child 2 of the controller's object): the count of downed bikes under the
    countdown and the hint."""
    label = {"type": "Text", "text": "BIKERS DOWN", "fontSize": 22, "bold": True, "alignment": 1,
             "color": [1, 1, 1, 0.85]}
    count = {"type": "Text", "text": "0/1", "fontSize": 46, "bold": True, "alignment": 1, "color": [1, 0.86, 0.25, 1]}
    hint = {"type": "Text", "text": "Ram the biker!", "fontSize": 34, "bold": True, "alignment": 1,
            "color": [1, 1, 1, 1]}
    return obj("BikeHud", components=[{"type": "Canvas", "sortOrder": 0}], children=[
        obj("Label", components=[{"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                   "sizeDelta": [260, 30], "anchoredPosition": [0, 104]}, label]),
        obj("Count", components=[{"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                   "sizeDelta": [200, 56], "anchoredPosition": [0, 132]}, count,
                                 {"type": "scaleEffect"}]),
        obj("Hint", components=[{"type": "UiRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                  "sizeDelta": [520, 50], "anchoredPosition": [0, -200]}, hint,
                                 {"type": "blinkEffectText", "delay": 1.0, "time": 0.6}]),
    ])


def level_data():
    return [{"useTime": u, "time": t, "health": h, "speed": s} for u, t, h, s in
            (LEVEL_DATA[n] for n in range(1, 21))]


def bike_pursuit(group):
    """The pursuit object of the level group at `group` (a path such as /Levels/Level3)."""
    me = group + "/BikePursuit"
    return obj("BikePursuit", components=[
        {"type": "controllerBikes", "parentWayps": "/BikePaths", "lDesigner": me, "veh": me + "/BikeHud/Count",
         "Player": "/Truck", "lookScr": "/Truck/Arrow/Pointer"},
        {"type": "levelDesignBikes", "levelData": level_data(), "tc": "/Level"},
    ], children=[bike("Bike1", me + "/Bike1"), bike("Bike2", me + "/Bike2"), pursuit_hud(me)])


def main():
    plan = city.Plan(6)
    for k, (i0, i1, j0, j1) in enumerate(LOOPS):
        pts = loop_waypoints(plan, i0, i1, j0, j1)
        length = sum(math.dist(pts[m], pts[(m + 1) % len(pts)]) for m in range(len(pts)))
        print("path %d: %d waypoints, %.0f m" % (k, len(pts), length))
    for n in BIKE_LEVELS:
        print("level %d:" % n, LEVEL_DATA[n])


if __name__ == "__main__":
    main()
