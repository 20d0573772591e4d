#!/usr/bin/env python3
"""Writes the menu scenes: scenes/0_start.json, 1_mainmenu.json and 2_levelselection.json.

Run from anywhere: python3 tools/menu_scenes.py [--check]. With --check nothing is written; the exit
status says whether the committed files match what this tool makes.

Screens are laid out on a 1280 x 720 canvas, positions in pixels from the parent's centre (+x right,
+y up, as a designer thinks of them). Each placed widget gets a UiRect centred on its parent at that
offset (the UI's own y axis points down, so y is flipped) with its size; a widget placed nowhere
fills its parent. Widgets that belong in a corner (back buttons, toggles, the cash) are pinned to it
with `at`, so that they stay there on wider and narrower screens.

The canvases follow the screen's height: a landscape screen always shows 720 units of height, and
from 960 (4:3) to 1560 (19.5:9) units of width. Everything centred stays within the middle 960, and
every button is at least 96 units (9 mm on a 400 dpi phone is 94.5) both ways.
"""

import json
import sys
from pathlib import Path

SCENES = Path(__file__).resolve().parent.parent / "scenes"

WHITE = "#ffffff"
INK = "#23303a"
SKY = "#9fd4ec"
DIM = "#101820c0"
PANEL = "#f4efe4"
PAINTS = [("Green", "#3fa34d"), ("Orange", "#f08a24"), ("Blue", "#2f7dd1"), ("Red", "#d64545")]
PRICES = [0, 500, 1000, 2000]
LEVELS = 25


CANVASES = {"Canvas": 0, "NewGamesCanvas": 10}  # name -> draw order
DEFAULT_SIZE = (640, 80)  # a placed widget without a size of its own (labels)
CORNERS = {"tl": (0, 0), "tr": (1, 0), "bl": (0, 1), "br": (1, 1)}
BUTTON = 96  # the least size of anything a finger presses, in units


def obj(name, x=0, y=0, components=(), children=(), active=True, size=None, at=None):
    """`at` pins the widget to a corner of its parent ("tl", "tr", "bl", "br"), x and y then being
    its distance in from that corner's two edges."""
    o = {"name": name}
    if not active:
        o["active"] = False
    comps = list(components)
    if name in CANVASES:
        comps.insert(0, {"type": "Canvas", "sortOrder": CANVASES[name], "matchWidthOrHeight": 1})
    elif at:
        ax, ay = CORNERS[at]
        w, h = size or DEFAULT_SIZE
        comps.insert(0, {"type": "UiRect", "anchorMin": [ax, ay], "anchorMax": [ax, ay], "pivot": [ax, ay],
                         "sizeDelta": [w, h], "anchoredPosition": [x if ax == 0 else -x, y if ay == 0 else -y]})
    elif x or y or size:
        w, h = size or DEFAULT_SIZE
        comps.insert(0, {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                         "pivot": [0.5, 0.5], "sizeDelta": [w, h], "anchoredPosition": [x, -y]})
    o["components"] = comps
    if children:
        o["children"] = list(children)
    return o


def text(s, size=32, bold=False, color=WHITE, align=1):
    return {"type": "Text", "text": s, "fontSize": size, "bold": bold, "color": color, "alignment": align}


def image(sprite=None, color=WHITE):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    return c


def call(target, component, op, arg=None):
    c = {"target": target, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def button(*calls):
    return {"type": "Button", "onClick": list(calls)}


def label(s, size=36, bold=True, color=WHITE, x=0, y=0):
    return obj("Label", x, y, [text(s, size, bold, color)])


def big_button(name, x, y, caption, sprite, calls, width=360, children=(), at=None):
    return obj(name, x, y, [image(sprite), button(*calls)], [label(caption), *children], size=(width, BUTTON),
               at=at)


def backdrop(color=DIM):
    return obj("Backdrop", components=[image(color=color)])  # fills the screen, whatever its shape


def back_button(*calls):
    return obj("ButtonBack", 24, 16, [image("arrow_left"), button(*calls)], size=(BUTTON, BUTTON), at="tl")


def dialog(name, question_name, question, buttons, active=False):
    box = obj("Box", 0, 0, [image(color=PANEL)], size=(760, 360))
    return obj(name, components=[], active=active,
               children=[backdrop(), box, obj(question_name, 0, 70, [text(question, 36, True, INK)]), *buttons])


def loading_panel():
    return obj("LoadingPanel", active=False, children=[
        backdrop(), obj("Label", 0, 0, [text("Loading...", 48, True)]),
        obj("Truck", 0, -110, [image("truck", "#3fa34d")], size=(220, 110))])


def scene(objects):
    return {"objects": objects}


# --- 0: start ------------------------------------------------------------------------------------

def start_scene():
    ads = "/AdsController"
    new_games = obj("NewGamesCanvas", children=[
        backdrop(),
        obj("Box", 0, 0, [image(color=PANEL)], size=(760, 420)),
        obj("Title", 0, 130, [text("New games", 48, True, INK)]),
        obj("Message", 0, 20, [text("More games from the Bin Run crew are on their way.", 30, False, INK)]),
        obj("ButtonClose", 330, 160, [image("close"), button(call(ads, "adsController", "newGameActive", False))],
            size=(BUTTON, BUTTON)),
    ])
    return scene([
        obj("Splash", components=[{"type": "check1"}], children=[
            obj("Canvas", children=[
                obj("Background", components=[image(color=SKY)]),
                obj("Title", 0, 150, [text("BIN RUN", 120, True)]),
                obj("Truck", 0, -60, [image("truck", INK)], size=(420, 210)),
                obj("Tagline", 0, -240, [text("Keep the city clean!", 36, False)]),
            ]),
        ]),
        # The one way on to the main menu: one second after launch, from the object that stays.
        obj("AdsController", components=[
            {"type": "adsController", "next": True, "newGameCanvas": ads + "/NewGamesCanvas"}],
            children=[new_games]),
    ])


# --- 1: main menu --------------------------------------------------------------------------------

def main_menu_scene():
    mm = "/MenuController"

    def menu(op, arg=None):
        return call(mm, "mainMenu", op, arg)

    click = menu("playButtonSound")
    return scene([
        obj("MenuController", components=[{
            "type": "mainMenu",
            "loadingPanel": "/Canvas/LoadingPanel",
            "PanelExit": "/Canvas/PanelExit",
            "PanelMoreGames": "/Canvas/PanelMoreGames",
            "buttonSound": mm + "/ClickSound",
            "I_Music": "/Canvas/ButtonMusic",
            "I_Sound": "/Canvas/ButtonSound",
            "S_MusicOff": "music_off",
            "S_SoundOff": "sound_off",
            "MainAudioMixer": "MainMixer",
            # The gameplay scene routes the truck and the street sounds through these two.
            "otherMasterAudioMixers": ["VehicleMixer", "AmbienceMixer"],
        }], children=[
            obj("ClickSound", components=[{"type": "AudioSource", "clip": "click", "output": "MainMixer/SFX"}]),
        ]),
        obj("MenuMusic", components=[{"type": "AudioSource", "clip": "menu_music", "loop": True,
                                      "playOnAwake": True, "volume": 0.6, "output": "MainMixer/Music"}]),
        obj("Canvas", children=[
            obj("Background", components=[image(color=SKY)]),
            obj("Title", 0, 250, [text("BIN RUN", 110, True)]),
            obj("Truck", -240, -40, [image("truck", "#3fa34d")], size=(440, 220)),
            big_button("ButtonPlay", 250, 90, "Play", "button_green", [click, menu("playButton")], 400,
                       [obj("Icon", -140, 0, [image("play")], size=(56, 56))]),
            big_button("ButtonRate", 250, -30, "Rate", "button_blue", [click, menu("ButtonRate")],
                       children=[obj("Icon", -130, 0, [image("rate")], size=(48, 48))]),
            big_button("ButtonMoreGames", 250, -140, "More games", "button_blue", [click, menu("ButtonMoreGames")]),
            big_button("ButtonExit", 250, -250, "Exit", "button_red", [click, menu("ButtonExit")]),
            # Corner toggles: the image shows the "on" icon; the menu overrides it with the "off" one.
            obj("ButtonMusic", 24, 24, [image("music_on"), button(click, menu("music"))], size=(BUTTON, BUTTON),
                at="tl"),
            # Sound first, then the click: turning sound on is heard, turning it off is not.
            obj("ButtonSound", 136, 24, [image("sound_on"), button(menu("soundFX"), click)], size=(BUTTON, BUTTON),
                at="tl"),
            dialog("PanelExit", "Question", "Do you really want to leave?", [
                big_button("ButtonYes", -170, -80, "Yes", "button_red", [click, menu("ButtonYes_Exit")], 260),
                big_button("ButtonNo", 170, -80, "No", "button_green", [click, menu("ButtonNo_Exit")], 260),
            ]),
            dialog("PanelMoreGames", "Question", "See more of our games on the store?", [
                big_button("ButtonYes", -170, -80, "Yes", "button_green", [click, menu("ButtonYes_MoreGames")], 260),
                big_button("ButtonNo", 170, -80, "No", "button_red", [click, menu("ButtonNo_Exit")], 260),
            ]),
            loading_panel(),
        ]),
    ])


# --- 2: level selection and shop -----------------------------------------------------------------

def level_selection_scene():
    ls = "/LevelSelection"
    shop = "/Canvas/Shop"

    def sel(op, arg=None):
        return call(ls, "levelSelection", op, arg)

    def sh(op):
        return call(shop, "shop_script", op)

    click = sel("playButtonSound")
    go_back = call(ls, "backKeyHandler", "goBack")

    levels = []
    for i in range(LEVELS):
        row, col = divmod(i, 5)
        levels.append(obj(f"Level{i + 1}", (col - 2) * 150, (2 - row) * 106,
                          [image("button_orange"), button(click, sel("levelPlay", i + 1))],
                          [label(str(i + 1), 40)], size=(120, BUTTON)))

    trucks = []
    for n, (paint, colour) in enumerate(PAINTS):
        price = "Yours" if PRICES[n] == 0 else f"{PRICES[n]}$"
        trucks.append(obj(f"Truck{n}", 0, 40, [image("truck", colour)], [
            obj("Name", 0, 150, [text(f"{paint} truck", 44, True)]),
            obj("Price", 0, -150, [text(price, 40, True, "#ffd54a")]),
        ], size=(520, 260)))

    # How to play: two pages on one panel, switched by the tabs through GUI_EXAMPLE (1 the run, 2 the
    # bikes, 0 both hidden as the panel closes).
    help_path = "/Canvas/Help"

    def pages(i):
        return call(ls, "GUI_EXAMPLE", "OnGui1", i)

    def page(name, tab_x, lines, active):
        # Each page underlines its own tab, so the shown page says which tab is on.
        return obj(name, 0, -10, active=active, size=(820, 260), children=[
            obj("Marker", tab_x, 140, [image(color=INK)], size=(300, 8)), *[
                obj("Line%d" % k, 0, 90 - 60 * k, [text(line, 32, False, INK)], size=(820, 56))
                for k, line in enumerate(lines)]])

    help_panel = obj("Help", active=False, children=[
        backdrop(),
        obj("Box", 0, 0, [image(color=PANEL)], size=(900, 560)),
        big_button("TabRun", -200, 190, "Garbage run", "button_green", [click, pages(1)], 380),
        big_button("TabBikes", 200, 190, "Bike pursuit", "button_blue", [click, pages(2)], 380),
        page("PageRun", -200, ["Drive into the glowing ring beside a bin", "and stand still in it to load the bin.",
                         "On drop-off levels take each load to the depot:", "every drop adds time to the clock."],
             True),
        page("PageBikes", 200, ["Follow the arrow to the biker", "and ram him until he falls.",
                           "After a hit he is safe for a second.", "From level 9 on, bring down both bikers."],
             False),
        big_button("ButtonOk", 0, -200, "OK", "button_orange",
                   [click, pages(0), call(help_path, "GameObject", "SetActive", False)], 260),
    ])

    shop_panel = obj("Shop", active=False, components=[{
        "type": "shop_script",
        "listWeapons": shop + "/Items",
        "pricesWeapons": PRICES,
        "buyButton": shop + "/ButtonBuy",
        "selectButton": shop + "/ButtonSelect",
        "selected": shop + "/Selected",
        "lockImage": shop + "/Lock",
        "playButton": shop + "/ButtonPlay",
        "buyMSG": shop + "/BuyPanel/Message",
        "buyPanel": shop + "/BuyPanel",
        "myCash": shop + "/Cash/Amount",
        "panelPurchaseAfter": shop + "/NotEnoughCash",
        "listShop": [shop],
    }], children=[
        backdrop("#2b4257"),
        obj("Title", 0, 300, [text("Garage", 56, True)]),
        obj("Items", children=trucks),
        obj("ButtonLeft", -380, 40, [image("arrow_left"), button(click, sh("left"))], size=(96, 96)),
        obj("ButtonRight", 380, 40, [image("arrow_right"), button(click, sh("right"))], size=(96, 96)),
        obj("Lock", -200, 150, [image("lock")], size=(96, 96)),
        obj("Selected", 200, 150, [image("check")], active=False, size=(72, 72)),
        big_button("ButtonBuy", 0, -220, "Buy", "button_orange", [click, sh("buyButtonFunc")]),
        # Every display of an item hides the marker; the select button shows it for the truck just chosen.
        big_button("ButtonSelect", -200, -220, "Select", "button_blue",
                   [click, sh("SELECT_THIS"), call(shop + "/Selected", "GameObject", "SetActive", True)]),
        big_button("ButtonPlay", 200, -220, "Play", "button_green", [click, sh("PLAY_BUTTON")],
                   children=[obj("Icon", -130, 0, [image("play")], size=(56, 56))]),
        obj("Cash", 24, 30, size=(260, 60), at="tr", children=[
            obj("Coin", -100, 0, [image("coin")], size=(56, 56)),
            obj("Amount", 30, 0, [text("0$", 40, True, "#ffd54a", 0)], size=(180, 60)),
        ]),
        big_button("ButtonVideo", 24, 112, "   Free cash +150$", "button_blue", [click, sh("watchVideo")], 360,
                   [obj("Icon", -145, 0, [image("star")], size=(48, 48))], at="tr"),
        back_button(click, sh("backButton")),
        dialog("BuyPanel", "Message", "Do you want to purchase this item?", [
            big_button("ButtonYes", -170, -80, "Yes", "button_green", [click, sh("buyButtonYes")], 260),
            big_button("ButtonNo", 170, -80, "No", "button_red", [click, sh("buyButtonNo")], 260),
        ]),
        # Shown over the question when the cash does not reach the price; OK closes both.
        dialog("NotEnoughCash", "Message", "Not enough cash! Finish runs or watch a video.", [
            big_button("ButtonOk", 0, -80, "OK", "button_blue", [click, sh("buyButtonNo")], 260),
        ]),
    ])

    return scene([
        obj("LevelSelection", components=[
            {
                "type": "levelSelection",
                "loadingPanel": "/Canvas/LoadingPanel",
                "levelsParent": "/Canvas/LevelsPanel/Levels",
                "listShop": [shop],
                "bgSound": ls + "/Music",
                "buttonSound": ls + "/ClickSound",
                # Locked levels show a grey button with a padlock: a button of the grid like the others.
                "lock2d": "button_locked",
                "M_LEVELS": "/Canvas/LevelsPanel",
            },
            # The back key closes the top-most open panel, then leaves for the main menu.
            {
                "type": "backKeyHandler",
                "panels": [
                    {"panel": help_path, "close": [pages(0), call(help_path, "GameObject", "SetActive", False)]},
                    {"panel": shop + "/NotEnoughCash", "close": [sh("buyButtonNo")]},
                    {"panel": shop + "/BuyPanel", "close": [sh("buyButtonNo")]},
                    {"panel": shop, "close": [sh("backButton")]},
                    {"panel": "/Canvas/LevelsPanel", "close": []},
                ],
                "otherwise": [sel("back")],
            },
            {"type": "GUI_EXAMPLE", "DRAG_O": help_path + "/PageRun", "DRAG_O2": help_path + "/PageBikes"},
        ], children=[
            obj("Music", components=[{"type": "AudioSource", "clip": "menu_music", "output": "MainMixer/Music"}]),
            obj("ClickSound", components=[{"type": "AudioSource", "clip": "click", "output": "MainMixer/SFX"}]),
        ]),
        obj("Canvas", children=[
            obj("Background", components=[image(color=SKY)]),
            obj("ModePanel", children=[
                obj("Title", 0, 250, [text("Choose a mode", 64, True)]),
                big_button("ButtonLevels", 0, 60, "Levels", "button_green", [click, sel("M_mode", 1)], 440),
                big_button("ButtonQuickRun", 0, -70, "Quick run", "button_blue", [click, sel("M_mode", 2)], 440,
                           [obj("Hint", 0, -70, [text("your last level", 26, False)])]),
                big_button("ButtonHelp", 0, -250, "How to play", "button_orange",
                           [click, call(help_path, "GameObject", "SetActive", True), pages(1)], 440),
                back_button(click, sel("back")),
            ]),
            obj("LevelsPanel", active=False, children=[
                backdrop("#2b4257"),
                obj("Title", 0, 300, [text("Select a level", 56, True)]),
                obj("Levels", 0, -50, children=levels),
                back_button(click, go_back),
            ]),
            shop_panel,
            help_panel,
            loading_panel(),
        ]),
    ])


def main():
    check = "--check" in sys.argv[1:]
    outputs = {
        "0_start.json": start_scene(),
        "1_mainmenu.json": main_menu_scene(),
        "2_levelselection.json": level_selection_scene(),
    }
    stale = []
    for name, doc in outputs.items():
        path = SCENES / name
        body = json.dumps(doc, indent=1) + "\n"
        if check:
            if not path.exists() or path.read_text() != body:
                stale.append(name)
        else:
            path.write_text(body)
    if stale:
        print("out of date (run tools/menu_scenes.py):", ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
