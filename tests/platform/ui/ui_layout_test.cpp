/*
 * The layout of canvases is checked by loading one scene and reading back the boxes, order and
 * contents of the widgets that UiSystem produces. The fixture adds the system, loads the scene and
 * runs a frame, after which widgets() and widgetOf() can be asked for results. A later change
 * shows up only after another refresh() or frame, so the tests do one of these each time they
 * alter the screen or a canvas. Boxes are in screen pixels with y growing downwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"
#include "support/test_world.h"

using namespace binrun;

namespace {

// A HUD-like canvas: a title at the top centre, a bar along the bottom with a filled child and a
// button in its top-right corner, a pulsing (scaled) badge, and things that must not show.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"},
                                    {"type": "UiRect", "sizeDelta": [10, 10]}],
   "children": [
     {"name": "Top", "components": [{"type": "Text", "text": "180"},
       {"type": "UiRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
        "sizeDelta": [200, 80], "anchoredPosition": [0, 20]}]},
     {"name": "Bar", "components": [{"type": "Image"},
       {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
        "sizeDelta": [-40, 100], "anchoredPosition": [0, -10]}],
      "children": [
        {"name": "Fill", "components": [{"type": "Image", "fillAmount": 0.5, "fillMethod": 1}]},
        {"name": "Corner", "components": [{"type": "Button"},
          {"type": "UiRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
           "sizeDelta": [50, 50], "anchoredPosition": [-5, 5]}]}]},
     {"name": "Badge", "scale": [2, 2, 1], "components": [{"type": "Image"}, {"type": "UiRect"}],
      "children": [{"name": "Star", "components": [{"type": "Image", "sprite": "star"}]}]},
     {"name": "Off", "active": false, "components": [{"type": "Image"}]},
     {"name": "Blinked", "components": [{"type": "Image", "enabled": false}],
      "children": [{"name": "Shown", "components": [{"type": "Text", "text": "x"}]}]},
     {"name": "Overlay", "components": [{"type": "Canvas", "sortOrder": 5}, {"type": "Image"}]}]},
  {"name": "Loose", "components": [{"type": "Image"}]},
  {"name": "Hud", "components": [{"type": "Canvas", "sortOrder": 1}, {"type": "Image"}],
   "children": [{"name": "Score", "components": [{"type": "Text", "text": "0"}]}]}
]})";

// `ui` is a plain pointer to a system that the engine in `world` holds, so it is good only as long
// as the world is.
struct UiLayoutTest : ::testing::Test {
    void SetUp() override {
        ui = &world.engine->addSystem(std::make_unique<UiSystem>(*world.engine));
        ASSERT_EQ(world.loadScene(kScene), "");
        world.frames(1);
    }
    // Finds the laid-out box of an object. A missing object or widget is reported and gives a zero
    // box, so the caller's comparison fails without a null being followed.
    UiBox rect(const std::string& path) {
        GameObject* o = world.engine->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        const UiWidget* w = o ? ui->widgetOf(*o) : nullptr;
        EXPECT_NE(w, nullptr) << path << " is not shown";
        return w ? w->rect : UiBox{};
    }
    test::TestWorld world{registerUiTypes};
    UiSystem* ui = nullptr;
};

// Compares with a tolerance of a hundredth of a pixel, as scaled boxes are not exact in floating
// point. `what` tells which case failed.
void expectBox(const UiBox& got, const UiBox& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01) << what;
    EXPECT_NEAR(got.y, want.y, 0.01) << what;
    EXPECT_NEAR(got.w, want.w, 0.01) << what;
    EXPECT_NEAR(got.h, want.h, 0.01) << what;
}

TEST_F(UiLayoutTest, AnchorsPivotsAndFillAtTheReferenceSize) {
    struct Case {
        const char* path;
        UiBox box;
    };
    // Take Bar: its anchors span the 1280 width, and sizeDelta -40 leaves 1240, centred from x =
    // 20. The pivot is at its bottom, 10 above the screen's edge, so y = 720 - 10 - 100 = 610.
    // Corner hangs from Bar's top right, (1260, 610): x = 1260 - 5 - 50 = 1205 and y = 610 + 5 =
    // 615. Fill keeps the whole box although its fillAmount is 0.5.
    const Case cases[] = {
        {"/Canvas/Top", {540, 20, 200, 80}},
        {"/Canvas/Bar", {20, 610, 1240, 100}},
        {"/Canvas/Bar/Fill", {20, 610, 1240, 100}},  // no UiRect: fills the parent
        {"/Canvas/Bar/Corner", {1205, 615, 50, 50}},
        {"/Canvas/Badge", {540, 260, 200, 200}},  // 100 x 100 scaled 2x about its centre
        {"/Canvas/Badge/Star", {540, 260, 200, 200}},
        {"/Canvas/Blinked/Shown", {0, 0, 1280, 720}},  // the canvas is the screen, whatever its UiRect says
    };
    for (const Case& c : cases) expectBox(rect(c.path), c.box, c.path);
}

TEST_F(UiLayoutTest, ScalesToOtherScreensByMatchingWidthAndHeight) {
    ui->setScreenSize(2560, 1440);  // same shape: everything doubles
    // Lays out again at once, without running a frame.
    ui->refresh();
    expectBox(rect("/Canvas/Bar/Corner"), {2410, 1230, 100, 100}, "corner at 2560x1440");
    // The text sets no font size of its own; 64 at scale 2 means 32 pixels at the reference size.
    EXPECT_FLOAT_EQ(ui->widgetOf(*world.engine->findByPath("/Canvas/Top"))->fontPixels, 64);

    // The width ratio is 2560 / 1280 = 2 and the height ratio 720 / 720 = 1, so the even mix comes
    // to about 1.414.
    ui->setScreenSize(2560, 720);  // a wide screen: scale sqrt(2 * 1) at match 0.5
    ui->refresh();
    const float s = std::sqrt(2.0f);
    const UiBox top = rect("/Canvas/Top");
    // Anchored to the top centre, the title stays centred on the wider screen, while its offset
    // and its size take the scale.
    EXPECT_NEAR(top.x + top.w / 2, 1280, 0.01);
    EXPECT_NEAR(top.y, 20 * s, 0.01);
    EXPECT_NEAR(top.w, 200 * s, 0.01);
    const UiBox bar = rect("/Canvas/Bar");
    EXPECT_NEAR(bar.x, 20 * s, 0.01);
    // The bar is stretched between both edges, so its margins scale but its width follows the
    // screen.
    EXPECT_NEAR(bar.x + bar.w, 2560 - 20 * s, 0.01);
    EXPECT_NEAR(bar.y + bar.h, 720 - 10 * s, 0.01);

    // Matching the height alone keeps the reference scale on that screen.
    world.engine->findByPath("/Canvas")->getComponent<Canvas>()->matchWidthOrHeight = 1;
    // At scale 1 the margins are back to 20 on each side, and the bar takes the extra width: 2560
    // - 40 = 2520.
    ui->refresh();
    expectBox(rect("/Canvas/Bar"), {20, 610, 2520, 100}, "bar, match height");
}

TEST_F(UiLayoutTest, OnlyActiveEnabledWidgetsUnderACanvasShowInDrawOrder) {
    std::vector<std::string> paths;
    // The order of widgets() is the draw order, later ones on top, so the paths are compared as a
    // sequence.
    for (const UiWidget& w : ui->widgets()) paths.push_back(w.path);
    // Canvas groups by sortOrder (0, 1, 5), each in hierarchy order.
    const std::vector<std::string> expected = {"/Canvas/Top",           "/Canvas/Bar",   "/Canvas/Bar/Fill",
                                               "/Canvas/Bar/Corner",    "/Canvas/Badge", "/Canvas/Badge/Star",
                                               "/Canvas/Blinked/Shown", "/Hud",          "/Hud/Score",
                                               "/Canvas/Overlay"};
    // Off and Loose are absent, being inactive and without a canvas. Blinked has only its Image
    // disabled, so its child still shows. /Canvas has nothing to draw itself, while /Hud has an
    // Image. Overlay sits inside /Canvas but is a canvas with sortOrder 5, so it leaves its
    // parent's group and comes after the Hud.
    EXPECT_EQ(paths, expected);

    const UiWidget* fill = ui->widgetOf(*world.engine->findByPath("/Canvas/Bar/Fill"));
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
    EXPECT_EQ(ui->widgetOf(*world.engine->findByPath("/Canvas/Badge/Star"))->sprite, "star");
    // Corner has a Button and no Image, and still gets a widget.
    EXPECT_EQ(ui->widgetOf(*world.engine->findByPath("/Canvas/Bar/Corner"))->type, UiWidgetType::Button);

    // A disabled canvas hides everything on it.
    world.engine->findByPath("/Hud")->getComponent<Canvas>()->setEnabled(false);
    world.frames(1);
    // Score itself is still active and enabled; only the canvas above it was switched off.
    EXPECT_EQ(ui->widgetOf(*world.engine->findByPath("/Hud/Score")), nullptr);
}

}  // namespace
