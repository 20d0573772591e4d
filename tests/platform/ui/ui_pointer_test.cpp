/*
 * Pointer input is tested from the hit test through to the calls made by buttons. The scene places
 * overlapping buttons around the centre of the screen, and each one calls operations on a single
 * UiTally, whose counters show what really fired. The fixture needs the system added, the scene
 * loaded and one frame run before pointers are sent. Plain buttons click on a release over the
 * button that was pressed, while hold buttons follow whichever finger is over them. Several tests
 * also change an object's state in the middle of a press.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/ui/button.h"
#include "platform/ui/ui_hold_button.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"
#include "support/test_world.h"

using namespace binrun;

namespace {

// Adds up what the buttons call.
class UiTally : public Component {
  public:
    // `total` sums the amounts from clicks, while `downs` and `ups` count the two events of hold
    // buttons, so one kind cannot be mistaken for the other.
    int total = 0, downs = 0, ups = 0;
    void add(int n) { total += n; }
    void down() { ++downs; }
    void up() { ++ups; }
    static void reflect(Reflect<UiTally>& r) {
        r.field("total", &UiTally::total);
        r.op("add", &UiTally::add);
        r.op("down", &UiTally::down);
        r.op("up", &UiTally::up);
    }
};

void registerTypes(Registry& r) {
    registerUiTypes(r);
    r.add<UiTally>("UiTally");
}

// Builds the JSON of one button that adds `adds` to the tally when clicked. `extra` is pasted
// inside the Button component after onClick, so it has to begin with a comma. `children` is a
// whole JSON array. The position is that of the button's centre, measured from its parent's
// centre.
std::string button(const char* name, float x, float y, float w, float h, int adds,
                   const std::string& extra = "", const std::string& children = "[]") {
    char rect[160];
    // %g writes whole numbers without decimals and keeps each one short, so the text fits the
    // buffer.
    snprintf(rect, sizeof rect, R"({"type": "UiRect", "anchoredPosition": [%g, %g], "sizeDelta": [%g, %g]})",
             x, y, w, h);
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Image"},
        {"type": "Button", "onClick": [{"target": "/Tally", "component": "UiTally", "op": "add", "arg": )" +
           std::to_string(adds) + "}]" + extra + "}, " + rect + R"(], "children": )" + children + "}";
}

// All hold buttons are 100 x 100 and lie 250 below the centre, at y = 610 on screen. With x = -300
// the box runs from 290 to 390 across.
std::string holdButton(const char* name, float x) {
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Image"},
        {"type": "UiHoldButton",
         "onDown": [{"target": "/Tally", "component": "UiTally", "op": "down"}],
         "onUp": [{"target": "/Tally", "component": "UiTally", "op": "up"}]},
        {"type": "UiRect", "anchoredPosition": [)" +
           std::to_string(x) + R"(, 250], "sizeDelta": [100, 100]}]})";
}

// Screen 1280 x 720 at scale 1: the canvas centre is (640, 360).
std::string scene() {
    // Label has no UiRect and so covers all of Back, while Icon is a 40 x 40 square in the middle,
    // from x = 320 to 360.
    const std::string backChildren = R"([
        {"name": "Label", "components": [{"type": "Text", "text": "Back"}]},
        {"name": "Icon", "components": [{"type": "Image"}, {"type": "UiRect", "sizeDelta": [40, 40]}]}])";
    // Later siblings lie on top, so this order is part of the tests: Over covers the middle of
    // Under, Ghost covers both, and Locked covers BelowLocked exactly. The amounts are different
    // powers of ten, so a total shows which buttons were clicked.
    return R"({"objects": [{"name": "Tally", "components": [{"type": "UiTally"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           button("Back", -300, 0, 200, 100, 1, "", backChildren) + "," +
           button("Under", 0, 0, 200, 100, 10) + "," + button("Over", 0, 0, 100, 50, 100) + "," +
           R"({"name": "Ghost", "components": [{"type": "Image", "raycastTarget": false},
               {"type": "UiRect", "sizeDelta": [300, 300]}]},)" +
           button("BelowLocked", 300, 0, 200, 100, 1000) + "," +
           button("Locked", 300, 0, 200, 100, 10000, R"(, "interactable": false)") + "," +
           holdButton("SteerLeft", -300) + "," + holdButton("SteerRight", -150) + "]}]}";
}

// `ui` and `tally` point at things living in `world`. They are set in SetUp, once the scene
// holding the tally exists.
struct UiPointerTest : ::testing::Test {
    void SetUp() override {
        ui = &world.engine->addSystem(std::make_unique<UiSystem>(*world.engine));
        ASSERT_EQ(world.loadScene(scene()), "");
        world.frames(1);
        tally = world.engine->findByPath("/Tally")->getComponent<UiTally>();
    }
    GameObject* obj(const char* path) { return world.engine->findByPath(path); }
    // Follows the object without a null check, so the path has to exist in the scene.
    Button* buttonAt(const char* path) { return obj(path)->getComponent<Button>(); }
    // A press and a release at one point, with no frame between. Returns the path of the button
    // that was clicked, or an empty string if none was.
    std::string tap(float x, float y) {
        ui->pointerDown(x, y);
        Button* b = ui->pointerUp(x, y);
        return b ? b->gameObject().path() : "";
    }
    test::TestWorld world{registerTypes};
    UiSystem* ui = nullptr;
    UiTally* tally = nullptr;
};

TEST_F(UiPointerTest, TheTopmostTargetTakesTheTap) {
    struct Case {
        float x, y;
        std::string clicked;
        int adds;
    };
    // Over spans x 590 to 690 and Under 540 to 740, so 640 hits both and 560 only Under. Both
    // points are inside Ghost as well.
    const Case cases[] = {
        {640, 360, "/Canvas/Over", 100},  // over Under, and under the Ghost that lets pointers through
        {560, 360, "/Canvas/Under", 10},
        {340, 360, "/Canvas/Back", 1},  // on the button's own icon: the icon's button handles it
        {260, 360, "/Canvas/Back", 1},  // on its label, which does not catch pointers
        {940, 360, "", 0},              // a non-interactable button keeps the one below from the tap
        {10, 10, "", 0},
    };
    for (const Case& c : cases) {
        // The tally is not reset between cases, so each one is judged by the difference.
        const int before = tally->total;
        EXPECT_EQ(tap(c.x, c.y), c.clicked) << c.x << ", " << c.y;
        EXPECT_EQ(tally->total - before, c.adds) << c.x << ", " << c.y;
    }
}

TEST_F(UiPointerTest, InactiveAndNonInteractableButtonsAreRefused) {
    obj("/Canvas/Over")->setActive(false);
    // No frame has run since setActive, so the hit test has to see the change at the next press.
    EXPECT_EQ(tap(640, 360), "/Canvas/Under");
    obj("/Canvas/Over")->setActive(true);
    buttonAt("/Canvas/Over")->interactable = false;
    // Over is active again and on top, so it takes the tap and refuses it; Under gets nothing.
    EXPECT_EQ(tap(640, 360), "");
    buttonAt("/Canvas/Over")->setEnabled(false);  // its picture still covers the button below
    EXPECT_EQ(tap(640, 360), "");
    // Only the first tap counted, the one that reached Under.
    EXPECT_EQ(tally->total, 10);
    // Calling click() directly goes round the hit test, and the button still refuses.
    EXPECT_FALSE(buttonAt("/Canvas/Locked")->click());
}

TEST_F(UiPointerTest, OnlyAReleaseOverThePressedButtonClicks) {
    Button* over = buttonAt("/Canvas/Over");
    ui->pointerDown(640, 360);
    EXPECT_TRUE(over->pressed);
    EXPECT_TRUE(ui->isHeld(*over));
    // The widget list is rebuilt from the components, so a frame is run before its `pressed` flag
    // is read.
    world.frames(1);
    EXPECT_TRUE(ui->widgetOf(*obj("/Canvas/Over"))->pressed);
    ui->pointerMove(100, 100);
    EXPECT_FALSE(over->pressed);  // dragged off: shown released
    // No button lies at this point, so the release ends the press without a click.
    EXPECT_EQ(ui->pointerUp(100, 100), nullptr);

    ui->pointerDown(640, 360);
    EXPECT_EQ(ui->pointerUp(560, 360), nullptr);  // released over another button: neither clicks

    // Leaving the button only suspends the press. Coming back shows it pressed again, and a
    // release there clicks.
    ui->pointerDown(640, 360);
    ui->pointerMove(100, 100);
    ui->pointerMove(645, 365);  // back over it before letting go
    EXPECT_TRUE(over->pressed);
    EXPECT_EQ(ui->pointerUp(645, 365), over);

    ui->pointerDown(640, 360);  // deactivated while held: let go without a click
    obj("/Canvas/Over")->setActive(false);
    // This frame lets the system drop the press of the inactive button. The object is then
    // switched on again, so the missing click below is due to the lost press and not to an
    // inactive target.
    world.frames(1);
    obj("/Canvas/Over")->setActive(true);
    EXPECT_FALSE(over->pressed);
    EXPECT_EQ(ui->pointerUp(640, 360), nullptr);
    // Of the four presses only the third one clicked.
    EXPECT_EQ(tally->total, 100);
}

TEST_F(UiPointerTest, HoldButtonsFollowTheFingersOverThem) {
    auto* left = obj("/Canvas/SteerLeft")->getComponent<UiHoldButton>();
    auto* right = obj("/Canvas/SteerRight")->getComponent<UiHoldButton>();
    // The last argument identifies the finger. Two are used below, each with its own press.
    ui->pointerDown(340, 610, 1);
    EXPECT_TRUE(left->isHeld());
    EXPECT_EQ(tally->downs, 1);
    // Unlike a plain button, a hold button does not keep the finger that pressed it: the move
    // sends onUp to the left one and onDown to the right one.
    ui->pointerMove(490, 610, 1);  // the thumb slides onto the other control
    EXPECT_FALSE(left->isHeld());
    EXPECT_TRUE(right->isHeld());
    EXPECT_EQ(tally->ups, 1);
    ui->pointerDown(340, 610, 2);  // a second finger
    EXPECT_TRUE(left->isHeld() && right->isHeld());
    // Finger 1 lifts from the right button, while finger 2 still holds the left one.
    ui->pointerUp(490, 610, 1);
    EXPECT_FALSE(right->isHeld());
    EXPECT_TRUE(ui->isHeld(*left));
    obj("/Canvas/SteerLeft")->setActive(false);  // hidden while held: let go
    // The release of a hidden button happens as the frame runs, and it sends onUp like any other.
    world.frames(1);
    EXPECT_FALSE(left->held);
    // Three downs: the first touch, the slide to the right button and the second finger. Each has
    // its matching up: the slide away, finger 1 lifting and the hiding.
    EXPECT_EQ(tally->downs, 3);
    EXPECT_EQ(tally->ups, 3);
    EXPECT_EQ(tally->total, 0);
}

}  // namespace
