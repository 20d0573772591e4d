// Named controls from keys, gamepad and touch, and the settings file that remaps them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input/input.h"
#include "support/test_world.h"

namespace binrun {
namespace {

// action() is true for as long as any source holds the control; actionDown() is true only from the
// press until endFrame().
TEST(InputMap, KeysButtonsAndHalfAxesDriveTheNamedControlsWithOneFrameEdges) {
    Input in;
    in.press("w");
    EXPECT_TRUE(in.action("Throttle"));
    EXPECT_TRUE(in.actionDown("Throttle"));
    in.endFrame();
    EXPECT_TRUE(in.action("Throttle"));
    EXPECT_FALSE(in.actionDown("Throttle"));
    in.press("up");  // a second source while the first holds it: no new press
    EXPECT_FALSE(in.actionDown("Throttle"));
    in.release("w");
    in.release("up");
    EXPECT_FALSE(in.action("Throttle"));

    struct Case {
        const char* axis;
        float value;
        const char* action;
        float expected;
    };
    // Each half of a stick axis is its own control: -0.7 gives SteerLeft 0.7, and +0.7 gives it 0.
    // Past the dead zone the value is passed on unscaled, so 0.7 stays 0.7.
    for (const Case c :
         {Case{"leftx", -0.7f, "SteerLeft", 0.7f}, Case{"leftx", 0.7f, "SteerLeft", 0.0f},
          Case{"leftx", 0.1f, "SteerRight", 0.0f},  // inside the dead zone
          Case{"lefttrigger", 1.0f, "Brake", 1.0f}, Case{"lefttrigger", -1.0f, "Brake", 0.0f}}) {
        SCOPED_TRACE(std::string(c.axis) + " " + c.action);
        // A fresh Input for each case, so no axis value carries over from the case before.
        Input pad;
        pad.setAxis(c.axis, c.value);
        EXPECT_NEAR(pad.actionValue(c.action), c.expected, 1e-6f);
    }

    Input pad;
    // An axis pushed past the dead zone counts as a press, with the same one-frame edge as a key.
    pad.setAxis("leftx", 0.9f);
    EXPECT_TRUE(pad.actionDown("SteerRight"));
    pad.endFrame();
    EXPECT_FALSE(pad.actionDown("SteerRight"));
    EXPECT_TRUE(pad.action("SteerRight"));
    pad.pressButton("x");
    EXPECT_TRUE(pad.actionDown("PickUp"));
    in.press("escape");
    EXPECT_TRUE(in.actionDown("Back"));
}

TEST(InputMap, PointersReportPressAndReleaseForOneFrame) {
    Input in;
    in.pointerDown(3, {100, 200});
    ASSERT_NE(in.pointer(3), nullptr);
    EXPECT_TRUE(in.pointer(3)->pressed);
    in.endFrame();
    in.pointerMove(3, {110, 190});
    EXPECT_FALSE(in.pointer(3)->pressed);
    EXPECT_EQ(in.pointer(3)->position, glm::vec2(110, 190));
    // The lifted pointer stays readable, with released set, until endFrame() drops it; after that
    // pointer(3) is null.
    in.pointerUp(3, {110, 190});
    EXPECT_TRUE(in.pointer(3)->released);
    EXPECT_FALSE(in.pointer(3)->down);
    in.endFrame();
    EXPECT_EQ(in.pointer(3), nullptr);
}

// Gives each test a settings file in the temporary directory. The process id in its name keeps
// test processes running side by side from sharing one file.
struct InputSettingsFile : ::testing::Test {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("binrun_input_" + std::to_string(::getpid()) + ".json");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // loadFile reads it.
    void write(const std::string& text) { std::ofstream(path) << text; }
    std::string read() {
        std::stringstream s;
        s << std::ifstream(path).rdbuf();
        return s.str();
    }
    // Runs after a failed assertion too, and removing a file that was never written is no error.
    void TearDown() override { std::filesystem::remove(path); }
};

TEST_F(InputSettingsFile, RemapsTheControlsItNamesAndKeepsTheOthers) {
    write(R"({"bindings": {"Throttle": ["key:i", "pad:a"], "Reload": ["key:h", "key:left shift"]}})");
    Input in;
    EXPECT_EQ(in.map().loadFile(path.string()), "");
    // The file's list replaces the default one rather than adding to it, so w no longer drives
    // Throttle.
    in.press("w");
    EXPECT_FALSE(in.action("Throttle"));
    in.press("i");
    EXPECT_TRUE(in.action("Throttle"));
    in.press("a");
    EXPECT_TRUE(in.action("SteerLeft"));  // left as it was
    in.press("h");
    EXPECT_TRUE(in.action("Reload"));
    EXPECT_EQ(Input().map().loadFile((path.string() + ".missing")), "");  // no file: defaults, no message
}

// A file is taken whole or not at all: one wrong entry, even beside a good one as in "key:i",
// "pad:z", brings back all the defaults.
TEST_F(InputSettingsFile, ABadFileGivesOneMessageTheDefaultsAndIsLeftAsItIs) {
    struct Case {
        std::string text;
        const char* mentions;
    };
    for (const Case& c :
         {Case{R"({"bindings": {"Throttle": ["key:i"],)", "not valid JSON"},
          Case{R"({"Throttle": ["key:i"]})", "expected {\"bindings\""},
          Case{R"({"bindings": {"Throttle": ["key:i", "pad:z"]}})",
               "bindings.Throttle: \"z\" is not a gamepad button"},
          Case{R"({"bindings": {"Brake": ["axis:leftx"]}})", "needs + or -"},
          Case{R"({"bindings": {"Brake": "key:s"}})", "expected a list"},
          Case{R"({"bindings": {"Brak": ["key:s"]}})", "\"Brak\" is not an action (Back, Brake"},
          Case{R"({"bindings": {"Brake": ["key:sapce"]}})", "\"sapce\" is not a key name"},
          Case{R"({"bindings": {"Brake": ["key:S"]}})", "\"S\" is not a key name"},
          Case{R"({"bindings": {}, "bindigns": {}})", "unknown key \"bindigns\""},
          Case{R"({"bindings": {"Brake": [1e999]}})", ".json:1:25: number overflow"},
          Case{"{\"bindings\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
               "nested deeper than 128 levels"}}) {
        SCOPED_TRACE(c.text);
        write(c.text);
        Input in;
        in.map().setBinding("Throttle", {"key:q"});  // a change made before: the refusal resets it too
        const std::string message = in.map().loadFile(path.string());
        EXPECT_NE(message.find(path.string()), std::string::npos);
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        EXPECT_NE(message.find("using the default controls"), std::string::npos);
        // w drives Throttle only under the defaults: both the earlier key:q binding and the file's
        // key:i would have replaced it.
        in.press("w");
        EXPECT_TRUE(in.action("Throttle"));
        EXPECT_EQ(read(), c.text);
    }
}

// Fixed-step code asks whether pick-up went down "in this step": every press is seen by exactly one
// step, whether its frame had no step (60 frames a second, 50 steps) or several.
class CountPickUps : public Component {
  public:
    // Summed over all fixed steps, so a press that no step sees leaves it too low and one seen by
    // two steps makes it too high.
    int presses = 0;
    void onFixedUpdate() override { presses += engine().input().actionPressedInStep("PickUp") ? 1 : 0; }
    static void reflect(Reflect<CountPickUps>&) {}
};

TEST(InputMap, PickUpPressedInAStepIsSeenByExactlyOneStepFromKeysPadAndTheOnScreenButton) {
    test::TestWorld w([](Registry& r) { r.add<CountPickUps>("CountPickUps"); });
    ASSERT_EQ(w.loadScene(R"({"objects": [{"name": "P", "components": [{"type": "CountPickUps"}]}]})"), "");
    auto& counter = *w.engine->findByPath("/P")->getComponent<CountPickUps>();
    Input& in = w.engine->input();
    int expected = 0;
    // Each round runs three frames of 1/60 s, which is 0.05 s or 2.5 steps of 0.02 s, so
    // successive presses land at different points between steps.
    for (int frame = 0; frame < 30; ++frame) {  // a press in each of 30 frames in a row, some without a step
        switch (frame % 3) {
            case 0:
                in.press("k");
                break;
            case 1:
                in.pressButton("x");
                break;
            case 2:
                // Has no matching release below; if it stayed held, the next round's key would be
                // a second source and not a new press.
                in.pressAction("PickUp");
                break;
        }
        ++expected;
        w.frames(1);
        // Both are released whichever was pressed, because a source still held would hide the next
        // round's press.
        in.release("k");
        in.releaseButton("x");
        // Two frames last 0.033 s, longer than one step, so a press whose own frame had no step is
        // seen before the next one comes.
        w.frames(2);
    }
    EXPECT_EQ(counter.presses, expected);

    in.press("k");  // held: one press, not one a step
    // Half a second is about 25 steps, yet the count may rise by one only.
    w.frames(30);
    EXPECT_EQ(counter.presses, expected + 1);
    in.release("k");

    // Remapped in input.json: the new key picks up, the old one no longer does.
    ASSERT_EQ(in.map().loadText(R"({"bindings": {"PickUp": ["key:j"]}})", "input.json"), "");
    // k is left down while j is pressed: no longer bound to PickUp, it neither counts nor hides
    // j's press. The total is the held press plus j.
    in.press("k");
    w.frames(3);
    in.press("j");
    w.frames(3);
    EXPECT_EQ(counter.presses, expected + 2);
}

}  // namespace
}  // namespace binrun
