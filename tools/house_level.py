#!/usr/bin/env python3
"""The house of the on-foot levels 7 and 8, beside the city's east edge, for tools/gameplay_scene.py.

    import house_level
    house_level.level_group(7)   # the objects of /Levels/Level7: the house, the player, the set-up

One storey, 20 x 14 m, its centre at HOUSE. Looking from the front garden (south) at the front door:
a front hall with the kitchen (right) and the living room (left), and behind a wall a back hall with
the bathroom (right) and the bedroom (left); the back door leads to the back garden and its pool.
Every room is behind a door; the doors sit on the door layer and swing away from who walks in. Two
portal pairs: living room <-> bathroom (across the house) and front hall <-> back garden. Pick-up
spots ("trigger"), dialogue points ("assignC"), the pool ("water") and the vacuum cleaner ("Weapon":
the bathroom in level 7, the bedroom in level 8). The walk graph is the autopilot's map: its nodes
stand on the floor, its edges keep clear of walls and water and cross doorways square, and its jumps
are the portals.

Run on its own it prints the walk graph's routes of both levels, a check that they exist.
"""

import math
import sys

import scene_objects
from scene_objects import r4

HOUSE = (262.0, 0.0, 0.0)
FLOOR_TOP = 0.15
WALL_HEIGHT = 2.9
WALL = 0.2
DOOR_GAP = 1.2
DOOR_WIDTH = 1.1
DOOR_HEIGHT = 2.15

LAYER_SCENERY = 11  # what the cameras' line of sight meets
LAYER_ZONES = 10
LAYER_GROUND = 12
LAYER_DOORS = 13
LAYER_PLAYER = 14

PLAYER_SPAWN = (0.0, -12.0)  # house-local x, z, facing the front door
TRUCK_PARKING = (-8.0, -17.0, 90.0)  # x, z, yaw: at the kerb of the front garden

MATERIALS = {
    "house_wall": {"color": "#efe3c8"},
    "house_wall_trim": {"color": "#ffffff"},
    "house_floor": {"color": "#c89b6a"},
    "house_tiles": {"color": "#cfe3ea"},
    "house_roof_edge": {"color": "#a4553f"},
    "house_door": {"color": "#8c5a3c"},
    "house_rug": {"color": "#b84f5b"},
    "house_sofa": {"color": "#5b7fa6"},
    "house_bed": {"color": "#e8e6f2"},
    "house_counter": {"color": "#9aa4ab"},
    "garden_path": {"color": "#d8cfbf"},
    "pool_water": {"color": "#3fa7d6", "transparent": True, "alpha": 0.75},
    "pool_rim": {"color": "#f2efe6"},
    "portal_glow": {"color": "#b76bff", "transparent": True, "emissive": True, "alpha": 0.6},
    "talk_glow": {"color": "#ffd84a", "transparent": True, "emissive": True, "alpha": 0.35},
    "toy": {"color": "#ffb02e"},
    "vacuum_body": {"color": "#d9342b"},
    "vacuum_dark": {"color": "#2b2d31"},
    "player_skin": {"color": "#e6b48f"},
    "player_shirt": {"color": "#3c8dcc"},
}


def obj(*args, **fields):
    """The shared scene-object builder; the houses leave zero rotations out."""
    return scene_objects.obj(*args, zero_rotation=False, **fields)


def renderer(mesh, material, shadows=True):
    c = {"type": "MeshRenderer", "mesh": mesh, "materials": [material]}
    if not shadows:
        c["castShadows"] = False
    return c


def solid(name, x0, x1, y0, y1, z0, z1, material, layer=LAYER_SCENERY):
    """A box from corner to corner (house-local), drawn and solid."""
    return obj(name, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), scale=(x1 - x0, y1 - y0, z1 - z0),
               layer=layer, components=[renderer("box", material), {"type": "BoxCollider"}])


def deco(name, x, y, z, sx, sy, sz, material, mesh="box", yaw=0.0, shadows=True):
    """Drawn only: nothing to bump into."""
    return obj(name, (x, y, z), (0, yaw, 0), (sx, sy, sz), layer=LAYER_SCENERY,
               components=[renderer(mesh, material, shadows)])


def zone(name, x, z, size, tag, material=None, y=FLOOR_TOP, extra=(), children=()):
    """A trigger volume standing on the floor, with a glowing disc when it has a material."""
    kids = list(children)
    if material:
        kids.append(obj("Glow", (0, 0.02, 0), scale=(size[0], 1, size[2]), layer=LAYER_ZONES,
                        components=[renderer("ring", material, shadows=False)]))
    return obj(name, (x, y, z), layer=LAYER_ZONES, tag=tag,
               components=[{"type": "BoxCollider", "center": [0, size[1] / 2, 0], "size": list(size),
                            "isTrigger": True}, *extra], children=kids)


# ----------------------------------------------------------------------------------------------------
# Walls: (axis, fixed coordinate, from, to, door openings along the wall)

WALLS = [
    ("z", -7.0, -10.0, 10.0, [0.0]),      # front, the front door
    ("z", 7.0, -10.0, 10.0, [0.0]),       # back, the back door
    ("x", -10.0, -7.0, 7.0, []),          # west
    ("x", 10.0, -7.0, 7.0, []),           # east
    ("x", -3.0, -7.0, 7.0, [-3.5, 3.5]),  # halls | living room, bedroom
    ("x", 3.0, -7.0, 7.0, [-3.5, 3.5]),   # halls | kitchen, bathroom
    ("z", 0.0, -10.0, 10.0, []),          # front rooms | back rooms (and front hall | back hall)
]

# Doors: the opening's centre (x, z), the way one walks in (unit x, z).
DOORS = {
    "FrontDoor": ((0.0, -7.0), (0, 1)),
    "BackDoor": ((0.0, 7.0), (0, -1)),
    "LivingDoor": ((-3.0, -3.5), (-1, 0)),
    "BedroomDoor": ((-3.0, 3.5), (-1, 0)),
    "KitchenDoor": ((3.0, -3.5), (1, 0)),
    "BathroomDoor": ((3.0, 3.5), (1, 0)),
}


def walls():
    out = []
    for n, (axis, c, a, b, openings) in enumerate(WALLS):
        cuts = sorted(openings)
        spans, start = [], a
        for o in cuts:
            spans.append((start, o - DOOR_GAP / 2))
            start = o + DOOR_GAP / 2
        spans.append((start, b))
        for k, (s0, s1) in enumerate(spans):
            if s1 - s0 < 1e-6:
                continue
            h = WALL / 2
            # Outer walls reach past the corners so the corners close.
            ext = h if axis == "z" or c in (-10.0, 10.0) else 0.0
            if axis == "z":
                out.append(solid("Wall%d_%d" % (n, k), s0 - (h if s0 == a else 0), s1 + (h if s1 == b else 0),
                                 0, WALL_HEIGHT, c - h, c + h, "house_wall"))
            else:
                out.append(solid("Wall%d_%d" % (n, k), c - h, c + h, 0, WALL_HEIGHT, s0 - ext * 0, s1,
                                 "house_wall"))
        for o in cuts:  # the lintel over each doorway
            if axis == "z":
                out.append(solid("Lintel%d_%g" % (n, o), o - DOOR_GAP / 2, o + DOOR_GAP / 2, DOOR_HEIGHT + 0.2,
                                 WALL_HEIGHT, c - WALL / 2, c + WALL / 2, "house_wall_trim"))
            else:
                out.append(solid("Lintel%d_%g" % (n, o), c - WALL / 2, c + WALL / 2, DOOR_HEIGHT + 0.2, WALL_HEIGHT,
                                 o - DOOR_GAP / 2, o + DOOR_GAP / 2, "house_wall_trim"))
    # A coloured band along the top of the outer walls, so the house reads from above. Solid, above
    # anyone's head: the camera's line of sight meets it, so it never stands outside behind the band.
    top = WALL_HEIGHT + 0.2
    out.append(solid("EavesS", -10.3, 10.3, WALL_HEIGHT, top, -7.25, -6.75, "house_roof_edge"))
    out.append(solid("EavesN", -10.3, 10.3, WALL_HEIGHT, top, 6.75, 7.25, "house_roof_edge"))
    out.append(solid("EavesW", -10.25, -9.75, WALL_HEIGHT, top, -7.3, 7.3, "house_roof_edge"))
    out.append(solid("EavesE", 9.75, 10.25, WALL_HEIGHT, top, -7.3, 7.3, "house_roof_edge"))
    return out


def door(name, centre, walk_in):
    """A door hinged at one side of its opening. Its pivot is the hinge, its local yaw 0 is shut and
    the absolute 80 the doors open to swings it away from who walks in (the frame's -Z)."""
    (x, z), (wx, wz) = centre, walk_in
    frame_yaw = math.degrees(math.atan2(-wx, -wz))  # frame -Z along the walk
    # The panel runs along the frame's +X from the hinge; the hinge is at the opening's edge.
    px, pz = math.cos(math.radians(frame_yaw)), -math.sin(math.radians(frame_yaw))
    hinge = (x - px * DOOR_WIDTH / 2, FLOOR_TOP + 0.02, z - pz * DOOR_WIDTH / 2)
    panel = obj("Door", layer=LAYER_DOORS, components=[
        {"type": "Rigidbody", "isKinematic": True},
        {"type": "BoxCollider", "center": [DOOR_WIDTH / 2, DOOR_HEIGHT / 2, 0], "size": [DOOR_WIDTH, DOOR_HEIGHT, 0.06]}],
        children=[deco("Panel", DOOR_WIDTH / 2, DOOR_HEIGHT / 2, 0, DOOR_WIDTH, DOOR_HEIGHT, 0.06, "house_door"),
                  deco("Knob", DOOR_WIDTH - 0.12, 1.0, 0, 0.07, 0.07, 0.16, "vacuum_dark")])
    return obj(name, hinge, (0, frame_yaw, 0), children=[panel])


def floors():
    rooms = [
        solid("Floor", -10, 10, -0.05, FLOOR_TOP, -7, 7, "house_floor", LAYER_GROUND),
        deco("BathTiles", 6.5, FLOOR_TOP + 0.005, 3.5, 6.8, 0.01, 6.8, "house_tiles", shadows=False),
        deco("KitchenTiles", 6.5, FLOOR_TOP + 0.005, -3.5, 6.8, 0.01, 6.8, "house_tiles", shadows=False),
        deco("Rug", -6.5, FLOOR_TOP + 0.005, -2.6, 3.2, 0.01, 2.2, "house_rug", shadows=False),
        deco("Path", 0, 0.01, -10.5, 1.6, 0.02, 7, "garden_path", shadows=False),
        deco("BackPath", 0, 0.01, 8.5, 1.6, 0.02, 3, "garden_path", shadows=False),
    ]
    return rooms


def furniture():
    return [
        solid("Sofa", -9.6, -8.6, FLOOR_TOP, FLOOR_TOP + 0.8, -3.5, -0.8, "house_sofa"),
        solid("Bed", -9.8, -7.8, FLOOR_TOP, FLOOR_TOP + 0.55, 4.2, 6.8, "house_bed"),
        solid("Counter", 8.9, 9.8, FLOOR_TOP, FLOOR_TOP + 0.95, -6.8, -1.0, "house_counter"),
        solid("Bath", 8.3, 9.8, FLOOR_TOP, FLOOR_TOP + 0.6, 5.0, 6.8, "house_tiles"),
        solid("Crib", -5.2, -4.0, FLOOR_TOP, FLOOR_TOP + 0.9, 6.0, 6.8, "house_bed"),
    ]


POOL = (-7.5, -2.5, 10.0, 15.0)  # x0, x1, z0, z1 in the back garden


def pool():
    x0, x1, z0, z1 = POOL
    cx, cz, sx, sz = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    water = obj("Pool", (cx, 0, cz), layer=LAYER_ZONES, tag="water", components=[
        {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [sx, 1.0, sz], "isTrigger": True}],
        children=[deco("Water", 0, 0.04, 0, sx, 0.02, sz, "pool_water", shadows=False)])
    rim = [deco("RimS", cx, 0.04, z0 - 0.15, sx + 0.6, 0.08, 0.3, "pool_rim", shadows=False),
           deco("RimN", cx, 0.04, z1 + 0.15, sx + 0.6, 0.08, 0.3, "pool_rim", shadows=False),
           deco("RimW", x0 - 0.15, 0.04, cz, 0.3, 0.08, sz, "pool_rim", shadows=False),
           deco("RimE", x1 + 0.15, 0.04, cz, 0.3, 0.08, sz, "pool_rim", shadows=False)]
    return [water] + rim


# Portal ends: (name, x, z, floor height, yaw of the way arrivals face)
PORTALS = [
    (("PortalLiving", -8.0, -5.6, FLOOR_TOP, 90.0), ("PortalBathroom", 8.2, 4.6, FLOOR_TOP, -90.0)),
    (("PortalHall", 1.8, -1.4, FLOOR_TOP, 0.0), ("PortalGarden", 2.0, 12.0, 0.0, 180.0)),
]


def portal_end(name, x, z, y, yaw):
    return obj(name, (x, y, z), (0, yaw, 0), layer=LAYER_ZONES, components=[
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [0.9, 2, 0.9], "isTrigger": True}],
        children=[deco("Glow", 0, 0.03, 0, 1.2, 1, 1.2, "portal_glow", mesh="ring", shadows=False),
                  deco("Arch", 0, 1.2, 0, 0.9, 0.05, 0.9, "portal_glow", mesh="ring", shadows=False)])


TALKS = [("TalkFrontHall", 0.0, -5.0), ("TalkLiving", -5.6, -4.6), ("TalkBathroom", 5.6, 2.2),
         ("TalkGarden", 3.5, 10.0), ("TalkBackHall", -1.5, 2.5), ("TalkKitchen", 6.0, -2.0)]
TOYS = [("ToyLiving", -6.2, -6.2), ("ToyBedroom", -6.0, 5.8), ("ToyKitchen", 6.0, -5.8), ("ToyGarden", 6.0, 13.0)]

VACUUM = {7: ("Bathroom", 6.6, 1.6), 8: ("Bedroom", -7.6, 1.8)}


def vacuum(level, base):
    room, x, z = VACUUM[level]
    tool = obj("Vacuum", (x, FLOOR_TOP, z), layer=LAYER_ZONES, tag="Weapon", components=[
        {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [0.8, 1.2, 0.8], "isTrigger": True}],
        children=[deco("Body", 0, 0.2, 0, 0.45, 0.4, 0.6, "vacuum_body"),
                  deco("Handle", 0, 0.75, -0.2, 0.05, 0.9, 0.05, "vacuum_dark"),
                  deco("Nozzle", 0, 0.04, 0.45, 0.5, 0.08, 0.15, "vacuum_dark"),
                  deco("Spot", 0, 0.02, 0, 1.3, 1, 1.3, "talk_glow", mesh="ring", shadows=False)])
    # A little wider than the tool: entering it puts the tool in the player's hands.
    reach = zone("VacuumReach", x, z, (1.6, 2.0, 1.6), None, extra=[
        {"type": "anyTrigger", "trigFunction": [
            {"target": base + "/Player/HeldVacuum/Mesh", "component": "GameObject", "op": "SetActive", "arg": True}]}])
    return [tool, reach], room


# ----------------------------------------------------------------------------------------------------
# The walk graph, house-local: named nodes, edges walked both ways, portal jumps one way.

def door_nodes():
    nodes = {}
    for name, ((x, z), (wx, wz)) in DOORS.items():
        nodes[name + "Out"] = (x - wx * 1.1, z - wz * 1.1)
        nodes[name + "In"] = (x + wx * 1.1, z + wz * 1.1)
    return nodes


def walk_graph_plan(level):
    n = door_nodes()
    n.update({
        "Spawn": PLAYER_SPAWN, "FrontGarden": (0.0, -9.5),
        "FrontHall": (0.0, -3.5), "Living": (-6.0, -3.5), "Kitchen": (6.0, -3.5),
        "BackHall": (0.0, 3.5), "Bedroom": (-6.0, 3.5), "Bathroom": (6.0, 3.5),
        "BackGarden": (0.0, 9.5), "GardenEast": (4.0, 11.0),
        "LivingPortal": (-7.6, -5.2), "BathroomPortal": (7.8, 4.3),
        "HallPortal": (1.5, -1.8), "GardenPortal": (2.0, 11.6),
        "BathroomArrive": (7.2, 4.6), "LivingArrive": (-7.0, -5.6),
        "GardenArrive": (2.0, 11.0), "HallArrive": (1.8, -0.4),
    })
    room, vx, vz = VACUUM[level]
    n["Vacuum"] = (vx, vz)
    edges = [
        ("Spawn", "FrontGarden"), ("FrontGarden", "FrontDoorOut"), ("FrontDoorOut", "FrontDoorIn"),
        ("FrontDoorIn", "FrontHall"),
        ("FrontHall", "LivingDoorOut"), ("LivingDoorOut", "LivingDoorIn"), ("LivingDoorIn", "Living"),
        ("FrontHall", "KitchenDoorOut"), ("KitchenDoorOut", "KitchenDoorIn"), ("KitchenDoorIn", "Kitchen"),
        ("FrontHall", "HallPortal"), ("HallArrive", "FrontHall"),
        ("Living", "LivingPortal"), ("LivingArrive", "Living"),
        ("BackHall", "BedroomDoorOut"), ("BedroomDoorOut", "BedroomDoorIn"), ("BedroomDoorIn", "Bedroom"),
        ("BackHall", "BathroomDoorOut"), ("BathroomDoorOut", "BathroomDoorIn"), ("BathroomDoorIn", "Bathroom"),
        ("Bathroom", "BathroomPortal"), ("BathroomArrive", "Bathroom"),
        ("BackHall", "BackDoorIn"), ("BackDoorIn", "BackDoorOut"), ("BackDoorOut", "BackGarden"),
        ("BackGarden", "GardenArrive"), ("GardenArrive", "GardenPortal"), ("BackGarden", "GardenEast"),
        (room, "Vacuum"),
    ]
    # Arriving at a portal's partner: one metre in front of it (portalsPlayer.frontDist).
    jumps = [("LivingPortal", "BathroomArrive"), ("BathroomPortal", "LivingArrive"),
             ("HallPortal", "GardenArrive"), ("GardenPortal", "HallArrive")]
    if room == "Bathroom":
        edges.append(("BathroomArrive", "Vacuum"))
    return n, edges, jumps


def walk_graph(level):
    nodes, edges, jumps = walk_graph_plan(level)
    names = list(nodes)
    index = {k: i for i, k in enumerate(names)}

    def height(name):
        x, z = nodes[name]
        inside = -10 < x < 10 and -7 < z < 7
        return FLOOR_TOP if inside else 0.0

    return obj("WalkGraph", components=[{
        "type": "WalkGraph",
        "nodes": [r4((nodes[k][0], height(k), nodes[k][1])) for k in names],
        "names": names,
        "edges": [[index[a], index[b]] for a, b in edges],
        "jumps": [[index[a], index[b]] for a, b in jumps]}])


def route(level):
    """Dijkstra over the plan, for the check below (the game plans its own)."""
    nodes, edges, jumps = walk_graph_plan(level)
    adj = {k: [] for k in nodes}
    for a, b in edges:
        d = math.dist(nodes[a], nodes[b])
        adj[a].append((b, d))
        adj[b].append((a, d))
    for a, b in jumps:
        adj[a].append((b, 0.0))
    best, prev, todo = {"Spawn": 0.0}, {}, {"Spawn"}
    while todo:
        u = min(todo, key=lambda k: best[k])
        todo.remove(u)
        for v, d in adj[u]:
            if best[u] + d < best.get(v, 1e9):
                best[v], prev[v] = best[u] + d, u
                todo.add(v)
    path, at = ["Vacuum"], "Vacuum"
    while at != "Spawn":
        at = prev[at]
        path.append(at)
    return list(reversed(path)), best["Vacuum"]


# ----------------------------------------------------------------------------------------------------

def player(base):
    hx, hz = PLAYER_SPAWN
    held = obj("HeldVacuum", (0.25, 0, 0.45), components=[
        {"type": "Animator", "enabled": False},
        {"type": "AudioSource", "clip": "engine", "output": "MainMixer/SFX", "volume": 0.35, "pitch": 1.8}],
        children=[obj("Mesh", active=False, children=[
            deco("Body", 0, 0.2, 0.1, 0.4, 0.35, 0.5, "vacuum_body"),
            deco("Handle", 0, 0.6, -0.15, 0.05, 0.8, 0.05, "vacuum_dark")])])
    body = []  # the figure builds its own skeleton and meshes
    return obj("Player", (hx, 0.02, hz), layer=LAYER_PLAYER, tag="Player", components=[
        {"type": "Rigidbody", "isKinematic": True},
        {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
        {"type": "CharacterController", "collideWith": [0, 8, LAYER_SCENERY, LAYER_GROUND, LAYER_DOORS]},
        {"type": "CharacterWalker", "view": "/Main Camera", "stick": "/Canvas/Controls/Stick"},
        {"type": "playerTriggers", "vacuumOBJ": base + "/Player/HeldVacuum"},
        {"type": "portalsPlayer"},
        {"type": "VEPlayerTriggerHandler", "layerD": [LAYER_DOORS]},
        {"type": "Animator"},
        {"type": "HumanoidFigure", "skin": "player_skin", "shirt": "player_shirt", "hair": "vacuum_dark",
         "trousers": "house_sofa", "shoes": "vacuum_dark"},
        {"type": "GenericIks", "animator": base + "/Player"},
    ], children=body + [held])


def house(level):
    """The house of one level, its objects in house-local coordinates under a root at HOUSE."""
    base = "/Levels/Level%d/House" % level
    tools, _ = vacuum(level, base)
    portals = []
    for a, b in PORTALS:
        portals += [portal_end(*a), portal_end(*b)]
    register = obj("Portals", components=[{
        "type": "portalScript", "listFirst": [base + "/" + a[0] for a, _ in PORTALS],
        "listSecond": [base + "/" + b[0] for _, b in PORTALS]}])
    talks = [zone(name, x, z, (1.6, 2, 1.6), "assignC", "talk_glow",
                  y=FLOOR_TOP if abs(z) < 7 else 0.0) for name, x, z in TALKS]
    toys = [zone(name, x, z, (1.4, 2, 1.4), "trigger", y=FLOOR_TOP if abs(z) < 7 else 0.0,
                 children=[deco("Toy", 0, 0.15, 0, 0.3, 0.3, 0.3, "toy")]) for name, x, z in TOYS]
    doors = [door(name, c, w) for name, (c, w) in DOORS.items()]
    children = (floors() + walls() + furniture() + pool() + doors + portals + [register] + talks + toys + tools
                + [walk_graph(level), player(base),
                   obj("TruckParking", (TRUCK_PARKING[0], 1.25, TRUCK_PARKING[1]), (0, TRUCK_PARKING[2], 0))])
    return obj("House", HOUSE, children=children)


def level_group(level):
    """The children of /Levels/LevelN for on-foot level N (7 or 8)."""
    base = "/Levels/Level%d/House" % level
    drive = ["/Canvas/Controls/" + n for n in ("SteerLeft", "SteerRight", "Brake", "Accelerate")]
    garbage_hud = ["/Canvas/" + n for n in ("ScoreIcon", "Score", "CashIcon", "Cash")]
    setup = obj("OnFoot", components=[{
        "type": "onFootLevel", "player": base + "/Player", "truck": "/Truck",
        "parking": base + "/TruckParking", "mainCamera": "/Main Camera",
        "removed": drive + garbage_hud + ["/Truck/Arrow"], "shown": ["/Canvas/Controls/Stick"]}])
    return [setup, house(level)]


def main():
    for level in (7, 8):
        path, length = route(level)
        print("level %d: %.1f m: %s" % (level, length, " > ".join(path)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
