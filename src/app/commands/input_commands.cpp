// The console's input commands: gamepad axes and buttons, touches, the control bindings, the
// on-screen driving controls, and the physics world's counts.

#include <cmath>
#include <cstdint>
#include <string>

#include "app/commands/commands.h"
#include "app/console.h"
#include "app/game_app.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicle/on_screen_control.h"

namespace binrun {

namespace {

// Drives the game's input from typed words, so that a script can take the place of a gamepad, a
// finger or an on-screen control. Handlers that take words check their number and form before
// acting, and a refused line answers with the usage or the reason. Axes, buttons, touches and
// bindings go through the engine's Input, while hold reaches the OnScreenControl components
// directly and physics only reads counts. Down and up are separate lines: no handler here releases
// what an earlier one put down.
constexpr double kFarOff = 1'000'000;

ConsoleResult axis(Console& console, const ConsoleArgs& a) {
    if (a.words.size() != 2) return ConsoleResult::fail("usage: axis NAME VALUE");
    if (!Input::isGamepadAxis(a.words[0]))
        return ConsoleResult::fail("\"" + a.words[0] + "\" is not a gamepad axis");
    // Triggers travel one way from rest, so -0.5 is refused for lefttrigger but accepted for
    // leftx.
    const bool trigger = a.words[0] == "lefttrigger" || a.words[0] == "righttrigger";
    double v;
    // v has a value to compare only once parseNumber has succeeded. That call also refuses nan,
    // which would slip past both range tests.
    if (!parseNumber(a.words[1], v) || v > 1.0 || v < (trigger ? 0.0 : -1.0))
        return ConsoleResult::fail("an axis value is " + std::string(trigger ? "0" : "-1") + "..1, got " +
                                   a.words[1]);
    Input& input = console.app().engine().input();
    input.setAxis(a.words[0], static_cast<float>(v));
    // Answers with the value read back from Input, not the typed word, so the caller sees what
    // Input now reports.
    return {input.axis(a.words[0]), ""};
}

ConsoleResult pad(Console& console, const ConsoleArgs& a) {
    bool down;
    // The count is tested first because parseDownUp reads the second word; down is set by that
    // call and stays unset only on the path that fails.
    if (a.words.size() != 2 || !parseDownUp(a.words[1], down))
        return ConsoleResult::fail("usage: pad BUTTON down|up");
    if (!Input::isGamepadButton(a.words[0]))
        return ConsoleResult::fail("\"" + a.words[0] + "\" is not a gamepad button");
    Input& input = console.app().engine().input();
    down ? input.pressButton(a.words[0]) : input.releaseButton(a.words[0]);
    return {down, ""};
}

ConsoleResult touch(Console& console, const ConsoleArgs& a) {
    long long id;
    double x, y;
    // The id is parsed as a long long and held to 0..2147483647 here, so the cast to int below
    // cannot change it.
    if (a.words.size() != 4 || !parseInteger(a.words[0], id) || id < 0 || id > INT32_MAX ||
        !parseNumber(a.words[2], x) || !parseNumber(a.words[3], y))
        return ConsoleResult::fail("usage: touch ID down|move|up X Y");
    // Far off the screen is as good as any way off it.
    if (std::fabs(x) > kFarOff || std::fabs(y) > kFarOff)
        return ConsoleResult::fail("touch: X and Y are pixels from -1000000 to 1000000");
    Input& input = console.app().engine().input();
    // Whole pixels survive the cast: a float holds every integer up to 16777216 exactly, and the
    // limit above is 1000000.
    const glm::vec2 at(static_cast<float>(x), static_cast<float>(y));
    const int pointer = static_cast<int>(id);
    // The action word is checked last, by falling through to the final else, so an unknown one
    // sends no pointer event.
    if (a.words[1] == "down")
        input.pointerDown(pointer, at);
    else if (a.words[1] == "move")
        input.pointerMove(pointer, at);
    else if (a.words[1] == "up")
        input.pointerUp(pointer, at);
    else
        return ConsoleResult::fail("usage: touch ID down|move|up X Y");
    return {json{{"id", pointer}, {"x", x}, {"y", y}}, ""};
}

ConsoleResult bindings(Console& console, const ConsoleArgs& a) {
    if (!a.words.empty()) return ConsoleResult::fail("usage: bindings");
    return {console.app().engine().input().map().toJson(), ""};
}

ConsoleResult bind(Console& console, const ConsoleArgs& a) {
    if (a.words.empty()) return ConsoleResult::fail("usage: bind ACTION SOURCE...");
    InputMap& map = console.app().engine().input().map();
    // Everything after the action is a source: "bind X key:w pad:a" gives {key:w, pad:a}. With the
    // action alone, setBinding gets an empty list and decides what that means.
    std::vector<std::string> sources(a.words.begin() + 1, a.words.end());
    if (std::string err = map.setBinding(a.words[0], sources); !err.empty()) return ConsoleResult::fail(err);
    // The map is turned to JSON after the change, so the answer shows the binding as it is now
    // held.
    return {map.toJson()[a.words[0]], ""};
}

ConsoleResult hold(Console& console, const ConsoleArgs& a) {
    bool down;
    if (a.words.size() != 2 || !parseDownUp(a.words[1], down))
        return ConsoleResult::fail("usage: hold CONTROL down|up");
    // Several controls may share a name; all of them are set, and the count is the answer. Zero
    // matches is an error, so a misspelt name does not pass for success.
    int found = 0;
    for (OnScreenControl* c : console.app().engine().findObjectsOfType<OnScreenControl>())
        if (c->control == a.words[0]) {
            c->setHeld(down);
            ++found;
        }
    if (!found) return ConsoleResult::fail("no on-screen control \"" + a.words[0] + "\" is shown");
    return {found, ""};
}

ConsoleResult physics(Console& console, const ConsoleArgs&) {
    const PhysicsSystem* p = console.app().engine().system<PhysicsSystem>();
    if (!p) return ConsoleResult::fail("no physics system");
    // One copy of the stats feeds the whole answer.
    const PhysicsSystem::Stats s = p->stats();
    return {json{{"bodies", s.bodies},
                 {"staticObjects", s.staticObjects},
                 {"movingObjects", s.movingObjects},
                 {"movedLastStep", s.movedLastStep},
                 {"bulletObjects", s.bulletObjects},
                 {"movedScenery", s.movedScenery},
                 {"steps", s.steps},
                 {"reportsDelivered", s.reportsDelivered}},
            ""};
}

}  // namespace

void addInputCommands(Console& c) {
    c.add("axis",
          "axis NAME VALUE             set a gamepad axis (leftx, lefty, rightx, righty: -1..1; "
          "lefttrigger, righttrigger: 0..1)",
          axis);
    c.add("pad", "pad BUTTON down|up          a gamepad button (a, b, x, y, start, dpleft, ...)", pad);
    c.add("touch", "touch ID down|move|up X Y   a finger (or the mouse, id 0) on the screen, in pixels",
          touch);
    c.add("bindings", "bindings                    the named controls and what they are bound to", bindings);
    c.add("bind", "bind ACTION SOURCE...       rebind a control for this run (key:w, pad:a, axis:leftx-)",
          bind);
    c.add("hold",
          "hold CONTROL down|up        hold an on-screen driving control (SteerLeft, SteerRight, "
          "Accelerate, Brake)",
          hold);
    c.add("physics", "physics                     counts of the physics world", physics);
}

}  // namespace binrun
