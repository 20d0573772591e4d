#!/usr/bin/env python3
"""Assembles the gameplay scene (build index 3): the city of tools/city_generator.py, the player's
garbage truck, the level controller with its level table and countdown, the per-level object groups
with the garbage run, the chase camera and the HUD with its panels.

    python3 tools/gameplay_scene.py                    # seed 7 -> scenes/3_gameplay.json, scenes/levels/
    python3 tools/gameplay_scene.py --seed 11 --out /tmp/g.json   # and /tmp/levels/
    python3 tools/gameplay_scene.py --small            # 2 x 2 blocks, for quick tests

Each level's own objects (the garbage run, a bike pursuit, the house of the on-foot levels) are
written to their own content file, levels/levelNN.json beside the scene: the group /Levels/LevelN
names it with "buildIf": {"level": N}, so a load builds only the level being played. The city's
largest groups and the bike paths keep their objects in gameplay/NAME.json beside the scene, built
at every load: a load then holds the parsed text of one of them at a time instead of the whole city's.

It also adds the truck's and the arrow's materials to assets/materials.json (next to the city's).
The output is committed and may be edited by hand; run this again only to start over.
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import bike_pursuit  # noqa: E402
import city_generator as city  # noqa: E402
from scene_objects import obj  # noqa: E402
import house_level  # noqa: E402

# Paint of the four shop trucks (item 0..3): green, orange, blue, red.
TRUCK_COLOURS = [[0.30, 0.62, 0.34, 1.0], [0.93, 0.55, 0.20, 1.0], [0.27, 0.49, 0.80, 1.0],
                 [0.80, 0.27, 0.24, 1.0]]

GAMEPLAY_MATERIALS = {
    "truck_paint": {"color": "#4d9e57"},
    "truck_trim": {"color": "#e8e6df"},
    "truck_dark": {"color": "#3b3f45"},
    "truck_glass": {"color": "#2f4150"},
    "truck_headlight": {"color": "#fff6d8", "emissive": 0.7},
    "truck_taillight": {"color": "#e0282a", "emissive": 0.7},
    "truck_amber": {"color": "#ffa41f", "emissive": 0.6},
    "tyre": {"color": "#26282b"},
    "truck_rim": {"color": "#c4c7cc"},
    "arrow": {"color": "#ffd23a", "emissive": 0.6},
    # The on-foot player's figure (HumanoidFigure's skin, hair, shirt, trousers and shoes).
    "figure_skin": {"color": "#e8b894"},
    "figure_hair": {"color": "#4a3222"},
    "figure_shirt": {"color": "#e0604a"},
    "figure_trousers": {"color": "#3d5a80"},
    "figure_shoes": {"color": "#2b2b2e"},
}

LEVEL_TABLE = [
    (180, "Collect as many bins as you can before time runs out."),
    (220, "Collect each bin and bring it to the depot. Every drop adds time."),
    (90, "Ram the biker until he falls."),
    (110, "Ram the biker until he falls."),
    (130, "Ram the biker until he falls."),
    (150, "Ram the biker until he falls."),
    (0, "Find the vacuum cleaner (and mind the water)."),
    (0, "Find the vacuum cleaner (and mind the water)."),
] + [(t, "Bring down both bikers.") for t in (120, 125, 130, 135, 140, 145, 150, 155, 160, 170, 175, 180)]

WHITE = [1, 1, 1, 1]
DARK = [0.05, 0.06, 0.08, 0.6]
# Texts on the light panels are dark ink, as on the menus' dialogs; white is for texts over the world.
INK = [0.14, 0.19, 0.23, 1]
AMBER = [0.78, 0.42, 0.04, 1]  # the reward on a light panel: the HUD's gold, deepened to read on white


def mesh(name, kind, position, scale, material, rotation=None):
    return obj(name, position, rotation, scale, layer=8,
               components=[{"type": "MeshRenderer", "mesh": kind, "materials": [material]}])


def wheel(name, position=(0, 0, 0), like=None):
    """A truck wheel, 1.1 m across and 0.44 wide: the tyre, the rim and the hub. A drawn-only wheel turns
    like the simulated wheel at the path `like`."""
    components = [{"type": "MeshRenderer", "mesh": "truck_wheel", "materials": ["tyre", "truck_rim", "truck_dark"]}]
    if like:
        components.append({"type": "DrawnWheel", "like": like})
    return obj(name, position, scale=(1.1, 1.1, 1.1), layer=8, components=components)


# ----------------------------------------------------------------------------------------------------
# The truck: 8 x 2.5 x 3.2 m, 8 t, four simulated wheels and six drawn. Its origin sits 1.2 m above the
# road (axles 0.65 m below it, wheels of 0.55 m, the road 1.25 m below), so the body's box is raised to
# keep the mass low. The picture is all boxes and cylinders, a part per shape: renderers of one shape
# and material are drawn as one instanced batch, so the parts cost about as many draws as materials.
# Front is +Z: the cab, then the body, then the rear compactor (the tailgate over the hopper), which
# is what the chase camera sees.

def truck_body():
    def box(name, position, size, material, rotation=None):
        return mesh(name, "box", position, size, material, rotation)

    def pair(name, x, y, z, size, material, rotation=None):
        """The same part on both sides, mirrored in X."""
        return [box(name + "L", (-x, y, z), size, material, rotation),
                box(name + "R", (x, y, z), size, material, rotation)]

    cab = [
        box("Cab", (0, 0.55, 3.15), (2.45, 2.0, 1.7), "truck_paint"),
        box("CabRoof", (0, 1.6, 3.1), (2.3, 0.1, 1.5), "truck_paint"),
        box("Windscreen", (0, 0.95, 4.0), (2.15, 0.85, 0.06), "truck_glass"),
        box("SideWindows", (0, 1.0, 3.4), (2.47, 0.7, 0.95), "truck_glass"),
        box("Grille", (0, 0.05, 4.01), (1.4, 0.42, 0.04), "truck_dark"),
        box("Bumper", (0, -0.45, 4.02), (2.5, 0.3, 0.2), "truck_dark"),
    ] + pair("Headlight", 0.9, 0.02, 4.01, (0.36, 0.22, 0.05), "truck_headlight") \
      + pair("Mirror", 1.36, 0.95, 3.8, (0.07, 0.5, 0.22), "truck_dark") \
      + pair("MirrorArm", 1.28, 1.15, 3.8, (0.2, 0.05, 0.05), "truck_dark")
    body = [
        box("Chassis", (0, -0.55, -0.1), (1.5, 0.3, 7.7), "truck_dark"),
        box("Box", (0, 0.75, -0.2), (2.5, 2.2, 4.8), "truck_paint"),
        box("BoxRoof", (0, 1.9, -0.2), (2.34, 0.1, 4.64), "truck_paint"),
        # The white band runs from the cab round the back; the dark seam is the tailgate's hinge line.
        box("Stripe", (0, 0.35, -0.86), (2.52, 0.22, 6.14), "truck_trim"),
        box("Seam", (0, 0.8, -2.62), (2.46, 2.34, 0.06), "truck_dark"),
    ]
    # The compactor: the tailgate hangs over the hopper, the open trough the bins are tipped into, with
    # the lifter's bar across its sill; tail lights, indicators and beacons mark the back in traffic.
    # The tailgate's upper rear edge is cut off at 45 degrees (a box turned on its edge fills the cut):
    # the slope catches the sky, so from behind it reads as a refuse truck's rounded back, not a box.
    compactor = [
        box("TailgateTop", (0, 1.6, -2.975), (2.42, 0.6, 0.65), "truck_paint"),
        box("TailgateRoof", (0, 1.92, -2.95), (2.26, 0.1, 0.5), "truck_paint"),
        box("TailgateSlope", (0, 1.3, -3.3), (2.42, 0.849, 0.849), "truck_paint", (45, 0, 0)),
        box("Tailgate", (0, 0.7, -3.275), (2.42, 1.2, 1.25), "truck_paint"),
        box("Hopper", (0, -0.3, -3.4), (2.1, 0.8, 1.0), "truck_dark"),
        box("HopperSill", (0, -0.68, -3.88), (2.3, 0.14, 0.28), "truck_trim"),
        box("Lifter", (0, -0.86, -4.0), (1.7, 0.16, 0.1), "truck_dark"),
        box("Step", (0, -0.9, -3.7), (2.3, 0.1, 0.4), "truck_dark"),
    ] + pair("HopperWall", 1.13, -0.3, -3.4, (0.16, 0.8, 1.0), "truck_paint") \
      + pair("TailLight", 1.06, -0.3, -3.92, (0.22, 0.4, 0.05), "truck_taillight") \
      + pair("Indicator", 1.06, 0.04, -3.92, (0.22, 0.16, 0.05), "truck_amber") \
      + pair("Beacon", 0.9, 2.02, -3.0, (0.22, 0.16, 0.22), "truck_amber") \
      + [box("Hazard%d" % i, (x, -0.68, -3.89), (0.29, 0.15, 0.28), "truck_taillight")
         for i, x in enumerate((-0.86, -0.29, 0.29, 0.86))] \
      + pair("MudFlap", 1.0, -0.85, -3.0, (0.46, 0.5, 0.04), "truck_dark")
    # The middle axle is drawn only: the kit simulates the front and the rear pair.
    middle = [wheel("WheelM" + side, (x, -0.65, -1.2), "/Truck/WheelR" + side) for side, x in (("L", -1.0), ("R", 1.0))]
    return obj("Body", children=cab + body + compactor + middle)


ARROW_LEAN = 0.75  # how far the chevron's face leans from straight up towards the camera (1: halfway)


def truck(spawn):
    body = truck_body()
    # Child 1 holds the camera's fixed view points (the C key and CameraSwitch cycle through them).
    views = obj("Views", children=[obj("ViewHigh", (0, 9, -14), (30, 0, 0)),
                                   obj("ViewSide", (9, 3, 2), (10, -90, 0))])
    # The arrow floats above the truck, just over the roof so the chase camera looks down on it; its
    # pointer (child 0) turns towards the zone. The chevron under it keeps the pointer's heading over the
    # ground and leans its face towards the camera (ChevronFacing): a flat one would show the chase
    # camera, behind and a little above, its edge.
    arrow = obj("Arrow", (0, 4.4, 0), children=[
        obj("Pointer", components=[{"type": "lookAtScript", "target": "/City/Zones/PickupZone"}],
            children=[obj("Chevron", scale=(2.4, 3.0, 2.9), layer=8, components=[
                {"type": "MeshRenderer", "mesh": "chevron", "materials": ["arrow"]},
                {"type": "ChevronFacing", "lean": ARROW_LEAN}])])])
    wheels = []
    for name, x, z in (("WheelFR", 1.0, 2.64), ("WheelFL", -1.0, 2.64), ("WheelRR", 1.0, -2.4),
                       ("WheelRL", -1.0, -2.4)):
        wheels.append(obj(name, (x, -0.65, z), layer=8, children=[
            wheel("Tyre")]))
    # The truck's body is on layer 9, the layer whose hits bring the enemy bikes down.
    return obj("Truck", (spawn[0], 1.25, spawn[2]), (0, 0, 0), layer=9, tag="Player", components=[
        {"type": "Rigidbody", "mass": 8000.0, "angularDrag": 0.05},
        {"type": "BoxCollider", "center": [0, 1.0, 0], "size": [2.5, 3.2, 8.0]},
        # A refuse truck's tight lock: it turns round in a 12 m street in three or four moves.
        {"type": "VehicleController", "engineTorque": 5500.0, "maxSpeed": 70.0, "maxSteerAngle": 42.0},
        {"type": "playerTriggersCar"},
        {"type": "paintChange", "colors": TRUCK_COLOURS, "mats": ["truck_paint"]},
    ], children=[body, views, arrow, engine_hum()] + wheels)


def sfx(clip, **more):
    """A sound effect on the main mixer's effects group; with playOnAwake it plays whenever its object
    is switched on."""
    return {"type": "AudioSource", "clip": clip, "output": "MainMixer/SFX", **more}


def engine_hum():
    return obj("Engine", (0, 0.5, 2.6), components=[sfx("engine", loop=True, playOnAwake=True, spatial=True,
                                                       volume=0.5),
                                                   {"type": "EngineSound"}])


# ----------------------------------------------------------------------------------------------------
# The HUD: a 1280 x 720 canvas that follows the screen's height (720 units high, 960 to 1560 wide in
# landscape). Positions are UI units, y down. Every button is at least 96 units both ways (9 mm on a
# 400 dpi phone is 94.5).

def rect(anchor, size, pos=(0, 0), pivot=None, anchor_max=None):
    r = {"type": "UiRect", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "sizeDelta": list(size), "anchoredPosition": list(pos)}
    r["pivot"] = list(pivot if pivot else anchor)
    return r


def full():
    return {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0],
            "anchoredPosition": [0, 0]}


def text(name, value, anchor, size, pos=(0, 0), font=32, bold=False, align=1, active=True, color=WHITE,
         extra=()):
    return obj(name, active=active, components=[
        rect(anchor, size, pos), {"type": "Text", "text": value, "fontSize": font, "bold": bold, "alignment": align,
                                  "color": color}, *extra])


def calls(*entries):
    """Event-list entries from (target, component, op) or (target, component, op, arg)."""
    out = []
    for t, c, op, *arg in entries:
        out.append({"target": t, "component": c, "op": op})
        if arg:
            out[-1]["arg"] = arg[0]
    return out


CLICK = ("/Level", "gameController", "playButtonSound")
HUD = "/Canvas"


def ui_call(op):
    return (HUD, "gameUIController", op)


# Buttons whose face is too light for a white label: theirs is dark ink.
LIGHT_BUTTONS = {"button_yellow"}


def button(name, label, anchor, pos, on_click, sprite="button_green", size=(260, 96)):
    ink = INK if sprite in LIGHT_BUTTONS else WHITE
    return obj(name, components=[
        rect(anchor, size, pos), {"type": "Image", "sprite": sprite},
        {"type": "Button", "onClick": calls(CLICK, *on_click)}],
        children=[text("Label", label, (0.5, 0.5), size, font=34, bold=True, color=ink)])


def panel(name, title, children, active=False):
    return obj(name, active=active, components=[full()], children=[
        obj("Dim", components=[full(), {"type": "Image", "color": DARK}]),
        obj("Box", components=[rect((0.5, 0.5), (720, 460)), {"type": "Image", "sprite": "panel"}], children=[
            text("Title", title, (0.5, 0), (680, 70), (0, 30), font=48, bold=True, color=INK)] + children)])


def drive_control(name, control, sprite, anchor, pos):
    return obj(name, components=[
        rect(anchor, (150, 150), pos), {"type": "Image", "sprite": sprite},
        {"type": "UiHoldButton"}, {"type": "OnScreenControl", "control": control}])


def hud():
    top, centre = (0.5, 0.0), (0.5, 0.5)
    controls = obj("Controls", components=[full()], children=[
        obj("Pause", components=[rect((1, 0), (104, 104), (-24, 20)), {"type": "Image", "sprite": "pause"},
                                 {"type": "Button", "onClick": calls(CLICK, ui_call("pauseButton"))}]),
        drive_control("SteerLeft", "SteerLeft", "steer_left", (0, 1), (40, -40)),
        drive_control("SteerRight", "SteerRight", "steer_right", (0, 1), (220, -40)),
        drive_control("Brake", "Brake", "brake", (1, 1), (-220, -40)),
        drive_control("Accelerate", "Accelerate", "accelerate", (1, 1), (-40, -40)),
        # On foot (levels 7 and 8): the thumb stick at the bottom left (shown there by the level, drawn
        # only in the touch scheme) and the pick-up button at the bottom right (shown at pick-up spots).
        obj("Stick", active=False, components=[
            rect((0, 1), (300, 300), (30, -30)), {"type": "Image", "sprite": "stick_base"},
            {"type": "UiHoldButton"}, {"type": "OnScreenStick"}],
            children=[obj("Knob", components=[rect((0.5, 0.5), (130, 130)), {"type": "Image", "sprite": "stick_knob"}])]),
        obj("PickUp", active=False, components=[
            rect((1, 1), (180, 180), (-40, -40)), {"type": "Image", "sprite": "button_yellow"},
            {"type": "Button", "onClick": calls(CLICK, (HUD + "/Controls/PickUp", "OnScreenAction", "press"))},
            {"type": "OnScreenAction", "action": "PickUp"}],
            children=[text("Label", "PICK\nUP", (0.5, 0.5), (180, 180), font=38, bold=True)]),
    ])
    # The garbage run's texts: loads at the top left, cash at the top right beside the pause button.
    run_texts = [
        obj("ScoreIcon", components=[rect((0, 0), (64, 64), (24, 24)), {"type": "Image", "sprite": "truck"}]),
        text("Score", "0", (0, 0), (200, 64), (100, 24), font=44, bold=True, align=0),
        obj("CashIcon", components=[rect((1, 0), (56, 56), (-310, 28)), {"type": "Image", "sprite": "cash"}]),
        text("Cash", "0$", (1, 0), (170, 64), (-140, 24), font=40, bold=True, align=2),
        text("ExtraTime", "Extra time!", (0.5, 0), (420, 60), (0, 120), font=40, bold=True, active=False,
             color=[1.0, 0.86, 0.25, 1.0], extra=[sfx("extra_time", playOnAwake=True)]),
        # Shown while the arm lifts the bin: the chime of a load, and the arm's hiss.
        obj("PickupAnim", active=False, components=[rect((0.5, 0), (460, 70), (0, 190)),
                                                     {"type": "Image", "color": DARK},
                                                     sfx("pickup", playOnAwake=True)],
            children=[text("Label", "Loading the bin...", centre, (440, 60), font=36, bold=True,
                           extra=[sfx("hiss", playOnAwake=True, volume=0.6)])]),
    ]
    objective = panel("ObjectivePanel", "Objective", [
        text("Objective", "", (0.5, 0), (640, 200), (0, 120), font=34, color=INK, extra=[{"type": "objectiveLabel"}]),
        button("OK", "OK", (0.5, 1), (0, -40), [ui_call("OK_gameplayStart")])], active=False)
    menu_row = lambda y: [  # noqa: E731
        button("Restart", "Restart", (0.5, 1), (-150, y), [ui_call("restartButton")], "button_orange"),
        button("MainMenu", "Menu", (0.5, 1), (150, y), [ui_call("mainMenuButton")], "button_blue")]
    panels = obj("Panels", components=[full()], children=[
        panel("Pause", "Paused", [button("Resume", "Resume", (0.5, 0.5), (0, -10), [ui_call("resumeButton")])]
              + menu_row(-40)),
        panel("Pass", "Level complete!", [
            text("Reward", "", (0.5, 0), (640, 70), (0, 130), font=44, bold=True, color=AMBER),
            button("Next", "Next level", (0.5, 0.5), (0, 30), [ui_call("nextLevelButton")])] + menu_row(-40)),
        panel("Fail", "Time is up!", [
            text("Collected", "Garbage Collected : 0", (0.5, 0), (640, 50), (0, 96), font=36, color=INK),
            text("Best", "Best Score : 0", (0.5, 0), (640, 50), (0, 146), font=36, color=INK),
            text("TextFailedMessage", "", (0.5, 0), (640, 40), (0, 196), font=28, color=INK),
            button("Continue", "+30 s", (0.5, 0.5), (0, 58), [("/Level", "gameController", "watchVideoTime")],
                   "button_yellow")] + menu_row(-16)),
    ])
    # The rate-us prompt: a bar above the fail panel's box (which starts 130 units down), so that it
    # covers none of its buttons; "Not now" puts it away.
    rate = obj("RateUs", active=False, components=[rect((0.5, 0), (900, 116), (0, 8))], children=[
        obj("Back", components=[full(), {"type": "Image", "sprite": "panel"}]),
        text("Question", "Enjoying Bin Run? Rate us!", (0, 0.5), (380, 60), (24, 0), font=30, align=0, color=INK),
        button("Yes", "Rate", (1, 0.5), (-256, 0), [("/Level", "gameController", "rateButtonYes")], "button_yellow",
               (220, 96)),
        button("NotNow", "Not now", (1, 0.5), (-10, 0), [(HUD + "/RateUs", "GameObject", "SetActive", False)],
               "button_grey", (230, 96))])
    ui = {"type": "gameUIController", "timeText": HUD + "/Timer", "GP_things": [HUD + "/Controls"],
          "PauseMenu_things": [], "panels": HUD + "/Panels", "objectivePanel": HUD + "/ObjectivePanel",
          "objectiveText": HUD + "/ObjectivePanel/Box/Objective", "startFromObjective": True,
          "autoFire1": "auto_fire_on", "autoFire2": "auto_fire_off",
          "TextColl1": HUD + "/Panels/Fail/Box/Collected", "TextColl2": HUD + "/Panels/Fail/Box/Best",
          "TextFailMessage": HUD + "/Panels/Fail/Box/TextFailedMessage",
          "RewardText": HUD + "/Panels/Pass/Box/Reward",
          "thisGameControls": {"pickUpButton": HUD + "/Controls/PickUp"}}
    # The back key (escape) closes the top-most panel the way its own button would; a finished run's
    # panel leads to the main menu; in play it pauses.
    back = {"type": "backKeyHandler", "panels": [
        {"panel": HUD + "/RateUs", "close": []},
        {"panel": HUD + "/Panels/Pause", "close": calls(ui_call("resumeButton"))},
        {"panel": HUD + "/Panels/Pass", "close": calls(ui_call("mainMenuButton"))},
        {"panel": HUD + "/Panels/Fail", "close": calls(ui_call("mainMenuButton"))},
        {"panel": HUD + "/ObjectivePanel", "close": calls(ui_call("OK_gameplayStart"))}],
        "otherwise": calls(ui_call("pauseButton"))}
    return obj("Canvas", components=[{"type": "Canvas", "matchWidthOrHeight": 1}, ui, back], children=[
        text("Timer", "180", top, (200, 90), (0, 14), font=72, bold=True, active=False),
        controls] + run_texts + [dialogue_bar(), objective, panels, rate])


def dialogue_bar():
    """The task feedback's dialogue bar, below the timer: shown at a dialogue point once the objective
    is confirmed, with its line cleared; its hint stays as authored."""
    return obj("DialogueBar", active=False, components=[rect((0.5, 0), (760, 96), (0, 112)),
                                                        {"type": "Image", "color": DARK}], children=[
        text("Hint", "Keep looking for the vacuum cleaner!", (0.5, 0), (720, 48), (0, 4), font=34, bold=True,
             color=[1.0, 0.86, 0.25, 1.0]),
        text("Line", "", (0.5, 0), (720, 40), (0, 52), font=28)])


# ----------------------------------------------------------------------------------------------------
# Task feedback: the two task effects (full and small), the task sound and the baby of the on-foot
# levels, and one dialogue group per level (child k for level k + 1).

def task_feedback():
    burst = lambda name, colour, count, size, speed: obj(name, components=[  # noqa: E731
        {"type": "ParticleSystem", "color": colour, "count": count, "lifetime": 1.1, "speed": speed, "size": size,
         "gravity": 5.0}])
    return obj("Feedback", components=[
        {"type": "soundManager", "taskClips": ["task_complete"], "taskCompAS": "/Feedback/TaskSound",
         "babyCry": "/Feedback/BabyCry", "babyHappy1": "/Feedback/BabyHappy1", "babyHappy2": "/Feedback/BabyHappy2"},
        {"type": "moduleAfterEffects", "SM": "/Feedback",
         "taskParticles": ["/Feedback/TaskFull", "/Feedback/TaskSmall"], "bar": HUD + "/DialogueBar",
         "barUI": HUD + "/DialogueBar/Line", "parentSimpleDialouges": "/Feedback/DialogueGroups"}], children=[
        burst("TaskFull", [1.0, 0.84, 0.25, 1.0], 40, 0.28, 5.0),
        burst("TaskSmall", [0.55, 0.95, 0.55, 1.0], 16, 0.18, 3.0),
        obj("TaskSound", components=[sfx("task_complete")]),
        obj("BabyCry", components=[sfx("baby_cry", loop=True, volume=0.7)]),
        obj("BabyHappy1", components=[sfx("baby_happy", volume=0.5)]),
        obj("BabyHappy2", components=[sfx("baby_giggle", volume=0.6)]),
        obj("DialogueGroups", children=[obj("Level%d" % n) for n in range(1, len(LEVEL_TABLE) + 1)])])


# ----------------------------------------------------------------------------------------------------

def garbage_run():
    return {"type": "checkpoints_game", "checkPoint1": "/City/Zones/PickupZone",
            "checkPoint2": "/City/Zones/DropZone", "scoreText": HUD + "/Score", "cashText": HUD + "/Cash",
            "ExtraTimeText": HUD + "/ExtraTime", "Arrow": "/Truck/Arrow", "animTruck": HUD + "/PickupAnim"}


def gameplay_scene(seed=7, small=False):
    c = city.build_city(seed, small=small)
    spawn = next(ch for ch in c["children"] if ch["name"] == "TruckSpawn")["position"]
    level = obj("Level", components=[
        {"type": "gameController",
         "LD": [{"lData": [{"time": t, "description": d} for t, d in LEVEL_TABLE]}],
         "ui_controller": HUD, "currentPlayer": "/Truck", "bgSound": "/Level/Music",
         "soundsList": ["fail", "pass"], "buttonSound": "/Level/Click", "levels_objs_toActive": "/Levels",
         "levelsTransforms": "/Levels", "rateUsPanel": HUD + "/RateUs"},
        {"type": "timeController", "timerUI": HUD + "/Timer"},
        {"type": "controller_kit_dmk", "vehicle": "/Truck"}],
        children=[
            obj("Music", components=[{"type": "AudioSource", "clip": "run_music", "volume": 0.6, "loop": True,
                                      "output": "MainMixer/Music"}]),
            obj("Click", components=[{"type": "AudioSource", "clip": "click", "output": "MainMixer/SFX"}])])
    groups = [level_group(n, content) for n, content in level_contents().items()]
    camera = obj("Main Camera", (spawn[0], 6, spawn[2] - 12), tag="MainCamera", components=[
        {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 600},
        {"type": "AudioListener"},
        {"type": "VehicleCamera", "target": "/Truck", "distance": 13.0, "height": 2.6, "Angle": 16.0,
         "smooth": 0.3, "cameraSwitchView": ["/Truck/Views/ViewHigh", "/Truck/Views/ViewSide"],
         "lineOfSightMask": [11]},
        {"type": "FollowCamera", "enabled": False,
         "lineOfSightMask": [house_level.LAYER_SCENERY, house_level.LAYER_DOORS]}])
    paths = bike_pursuit.bike_paths(city.Plan(2 if small else 6))
    return {"objects": [level, obj("Levels", children=groups), c, paths, truck(spawn), camera, hud(),
                        task_feedback()]}


def level_file(n):
    """Where level n's content is, relative to the scene folder."""
    return "levels/level%02d.json" % n


def level_contents():
    """The objects of each level group, by level: the content files of the gameplay scene."""
    # Level 1 is the collection run, level 2 the collection and drop-off run (the stored level is the
    # game type); levels 3-6 and 9-20 are the bike pursuit; levels 7 and 8 are played on foot in the
    # house beside the city.
    contents = {1: [obj("GarbageRun", components=[garbage_run()])],
                2: [obj("GarbageRun", components=[garbage_run()])]}
    for n in range(3, len(LEVEL_TABLE) + 1):
        pursuit = [bike_pursuit.bike_pursuit("/Levels/Level%d" % n)] if n in bike_pursuit.BIKE_LEVELS else []
        on_foot = house_level.level_group(n) if n in (7, 8) else []
        contents[n] = pursuit + on_foot
    return contents


def level_group(n, content):
    """Level n's group in the scene: its objects are in their own file, built when level n is played
    (the level controller shows the group of the stored level and hides the others)."""
    group = obj("Level%d" % n)
    if content:
        group["content"] = level_file(n)
        group["buildIf"] = {"level": n}
    return group


def level_document(n, content):
    return {"comment": "The objects of /Levels/Level%d of 3_gameplay.json, built only when level %d is played "
                       "(written by tools/gameplay_scene.py)." % (n, n),
            "objects": content}


# The groups whose objects stand in a content file of their own, built at every load, by the path of
# the group (a root object, or a child of one) and the file, relative to the scene folder.
SHARED_CONTENT = [(("City", "Roads"), "gameplay/roads.json"), (("City", "Blocks"), "gameplay/blocks.json"),
                  (("City", "StreetFurniture"), "gameplay/street_furniture.json"),
                  (("City", "Bins"), "gameplay/bins.json"), (("BikePaths",), "gameplay/bike_paths.json")]


def split_shared_content(scene):
    """Moves the children of each SHARED_CONTENT group into a document of their own, the group naming
    it (the objects are built in the same order, at the same paths). Returns [(file, document)]."""
    documents = []
    for path, file in SHARED_CONTENT:
        group = {"children": scene["objects"]}
        for name in path:
            group = next(o for o in group["children"] if o["name"] == name)
        children = group.pop("children")
        group["content"] = file
        documents.append((file, {"comment": "The objects of /%s of 3_gameplay.json, built at every load "
                                            "(written by tools/gameplay_scene.py)." % "/".join(path),
                                 "objects": children}))
    return documents


def write_scene(out, seed=7, small=False):
    """Writes the gameplay scene at `out` and its content files beside it."""
    folder = os.path.dirname(out)
    scene = gameplay_scene(seed, small)
    shared = split_shared_content(scene)
    city.write_text(out, city.dumps(scene) + "\n")
    written = [out]
    for file, document in shared:
        path = os.path.join(folder, file)
        city.write_text(path, city.dumps(document) + "\n")
        written.append(path)
    for n, content in level_contents().items():
        if content:
            path = os.path.join(folder, level_file(n))
            city.write_text(path, city.dumps(level_document(n, content)) + "\n")
            written.append(path)
    return written


def write_materials(path):
    """Adds the truck's and the arrow's materials to the shared file, keeping everyone else's."""
    materials = {}
    if os.path.exists(path):
        with open(path) as f:
            materials = json.load(f)
    for name, m in city.city_materials().items():
        materials.setdefault(name, m)
    materials.update(GAMEPLAY_MATERIALS)
    materials.update(house_level.MATERIALS)
    materials.update(bike_pursuit.BIKE_MATERIALS)
    city.write_text(path, city.dumps(dict(sorted(materials.items()))) + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--seed", type=int, default=7)
    p.add_argument("--small", action="store_true")
    p.add_argument("--out", default=os.path.join(ROOT, "scenes", "3_gameplay.json"))
    p.add_argument("--materials", default=os.path.join(ROOT, "assets", "materials.json"))
    a = p.parse_args()
    written = write_scene(a.out, a.seed, a.small)
    write_materials(a.materials)
    print("wrote %s (and %d content files beside it) and %s" % (a.out, len(written) - 1, a.materials))


if __name__ == "__main__":
    main()
