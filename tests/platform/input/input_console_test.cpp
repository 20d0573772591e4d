// The console's input commands feed the same input the backend does.

#include <gtest/gtest.h>

#include "app/console.h"
#include "app/game_app.h"

namespace binrun {
namespace {

TEST(InputConsole, AxisPadAndTouchFeedTheInputAndWrongCommandsSayWhy) {
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    GameApp app(o);
    Console console(app);
    // The command answers with the value it set. SteerLeft reads the negative half of the axis as
    // a positive amount, so -0.6 comes out as 0.6.
    EXPECT_EQ(console.run("axis leftx -0.6")["value"], -0.6f);
    EXPECT_NEAR(app.engine().input().actionValue("SteerLeft"), 0.6f, 1e-6f);
    console.run("pad x down");
    EXPECT_TRUE(app.engine().input().action("PickUp"));
    console.run("touch 1 down 40 50");
    ASSERT_NE(app.engine().input().pointer(1), nullptr);
    // Binding replaces the action's whole list. The extra parentheses keep the comma inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(console.run("bind Throttle key:i pad:a")["value"], (json{"key:i", "pad:a"}));

    struct Case {
        const char* line;
        const char* error;
    };
    // The range depends on the axis: -0.5 is refused for a trigger, while leftx took -0.6 above.
    for (const Case c : {Case{"axis stick 0.5", "\"stick\" is not a gamepad axis"},
                         Case{"axis lefttrigger -0.5", "an axis value is 0..1, got -0.5"},
                         Case{"axis leftx 2", "an axis value is -1..1, got 2"},
                         Case{"pad z down", "\"z\" is not a gamepad button"},
                         Case{"touch one down 1 2", "usage: touch ID down|move|up X Y"},
                         Case{"bind Throttle pad:q", "\"q\" is not a gamepad button"},
                         Case{"hold Accelerate down", "no on-screen control \"Accelerate\" is shown"}}) {
        SCOPED_TRACE(c.line);
        // A command that succeeds has no "error", so the empty fallback makes the comparison fail
        // instead of throwing.
        EXPECT_EQ(console.run(c.line).value("error", ""), c.error);
    }
    EXPECT_TRUE(app.engine().input().action("Throttle") == false);  // the refused bind changed nothing
}

}  // namespace
}  // namespace binrun
