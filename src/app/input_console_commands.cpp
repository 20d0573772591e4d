/*
 * Lets typed console words act on the engine as gamepad, finger and on-screen input, and reads
 * back the bindings and the physics counts. addInputConsoleCommands registers one handler per
 * command; the handlers hold a reference to the same engine and find its Input, controls or
 * physics system when they run. Numbers go through parseNumber before their ranges are tested. A
 * successful result pairs a JSON value with an empty error text, while ConsoleResult::fail carries
 * a usage or range message.
 */
#include "app/input_console_commands.h"

#include <cmath>
#include <string>

#include "app/console.h"
#include "app/game_app.h"
#include "platform/core/checked.h"
#include "platform/physics/physics_system.h"
#include "platform/vehicle/on_screen_control.h"

namespace binrun {

namespace {

// The limit on touch coordinates, in pixels either way from 0. The error text of the touch command
// spells the number out, so the two must change together.
constexpr double kFarOff = 1'000'000;

// True when the whole of s is one finite number. std::stod stops at the first character it cannot
// use and puts the count in `used`: "1.5x" gives 3 against a size of 4 and is refused. It also
// accepts "inf" and "nan", which isfinite turns away. Read `out` after a true result only, since a
// refused text may have set it or left it alone.
bool parseNumber(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (const std::exception&) {
        // std::stod throws for "abc" (no number) and for "1e999" (too large for a double); both
        // end as false, so the command can answer with its own message.
        return false;
    }
}

}  // namespace

// The handlers run after this function has returned and capture the engine by reference, so the
// engine must outlive the commands registered here.
void addInputConsoleCommands(Console& console) {
    Engine& e = console.app().engine();

    console.add("axis",
                "axis NAME VALUE             set a gamepad axis (leftx, lefty, rightx, righty: -1..1; "
                "lefttrigger, righttrigger: 0..1)",
                [&e](const ConsoleArgs& a) -> ConsoleResult {
                    double v;
                    if (a.words.size() != 2) return ConsoleResult::fail("usage: axis NAME VALUE");
                    if (!Input::isGamepadAxis(a.words[0]))
                        return ConsoleResult::fail("\"" + a.words[0] + "\" is not a gamepad axis");
                    // Triggers rest at 0 and have no negative half, so "lefttrigger -0.5" is
                    // refused while "leftx -0.5" passes.
                    const bool trigger = a.words[0] == "lefttrigger" || a.words[0] == "righttrigger";
                    // parseNumber stands first because v has no value until it succeeds; the ||
                    // stops before the comparisons when it fails.
                    if (!parseNumber(a.words[1], v) || v > 1.0 || v < (trigger ? 0.0 : -1.0))
                        return ConsoleResult::fail("an axis value is " + std::string(trigger ? "0" : "-1") +
                                                   "..1, got " + a.words[1]);
                    e.input().setAxis(a.words[0], static_cast<float>(v));
                    // The answer is read back from Input, so it shows the value now held there
                    // rather than the typed one.
                    return {e.input().axis(a.words[0]), ""};
                });

    console.add("pad", "pad BUTTON down|up          a gamepad button (a, b, x, y, start, dpleft, ...)",
                [&e](const ConsoleArgs& a) -> ConsoleResult {
                    if (a.words.size() != 2 || (a.words[1] != "down" && a.words[1] != "up"))
                        return ConsoleResult::fail("usage: pad BUTTON down|up");
                    if (!Input::isGamepadButton(a.words[0]))
                        return ConsoleResult::fail("\"" + a.words[0] + "\" is not a gamepad button");
                    if (a.words[1] == "down")
                        e.input().pressButton(a.words[0]);
                    else
                        e.input().releaseButton(a.words[0]);
                    // The value is the state asked for: true after down, false after up.
                    return {a.words[1] == "down", ""};
                });

    console.add("touch", "touch ID down|move|up X Y   a finger (or the mouse, id 0) on the screen, in pixels",
                [&e](const ConsoleArgs& a) -> ConsoleResult {
                    double id, x, y;
                    // The id is parsed as a double too and must equal its own floor, so "2" and
                    // "2.0" pass and "1.5" fails.
                    if (a.words.size() != 4 || !parseNumber(a.words[0], id) || id < 0 ||
                        id != std::floor(id) || !parseNumber(a.words[2], x) || !parseNumber(a.words[3], y))
                        return ConsoleResult::fail("usage: touch ID down|move|up X Y");
                    // Far off the screen is as good as any way off it; ids are small numbers.
                    const std::optional<int> pointer = checkedCast<int>(id);
                    // An id of 3000000000 is whole but does not fit an int, which leaves pointer
                    // empty. This test must come before the uses of *pointer below.
                    if (!pointer || std::fabs(x) > kFarOff || std::fabs(y) > kFarOff)
                        return ConsoleResult::fail(
                            "touch: ID from 0 to 2147483647, X and Y from -1000000 to 1000000 pixels");
                    const glm::vec2 at(static_cast<float>(x), static_cast<float>(y));
                    // The phase word is checked last: an unknown one falls to the final else, with
                    // no pointer call made.
                    if (a.words[1] == "down")
                        e.input().pointerDown(*pointer, at);
                    else if (a.words[1] == "move")
                        e.input().pointerMove(*pointer, at);
                    else if (a.words[1] == "up")
                        e.input().pointerUp(*pointer, at);
                    else
                        return ConsoleResult::fail("usage: touch ID down|move|up X Y");
                    return {json{{"id", *pointer}, {"x", x}, {"y", y}}, ""};
                });

    console.add("bindings", "bindings                    the named controls and what they are bound to",
                [&e](const ConsoleArgs& a) -> ConsoleResult {
                    if (!a.words.empty()) return ConsoleResult::fail("usage: bindings");
                    return {e.input().map().toJson(), ""};
                });

    console.add("bind",
                "bind ACTION SOURCE...       rebind a control for this run (key:w, pad:a, axis:leftx-)",
                [&e](const ConsoleArgs& a) -> ConsoleResult {
                    if (a.words.empty()) return ConsoleResult::fail("usage: bind ACTION SOURCE...");
                    // The words after the action form the whole list. "bind ACTION" with no source
                    // is let through and hands setBinding an empty list.
                    std::vector<std::string> sources(a.words.begin() + 1, a.words.end());
                    if (std::string err = e.input().map().setBinding(a.words[0], sources); !err.empty())
                        return ConsoleResult::fail(err);
                    return {e.input().map().toJson()[a.words[0]], ""};
                });

    console.add("hold",
                "hold CONTROL down|up        hold an on-screen driving control (SteerLeft, SteerRight, "
                "Accelerate, Brake)",
                [&e](const ConsoleArgs& a) -> ConsoleResult {
                    if (a.words.size() != 2 || (a.words[1] != "down" && a.words[1] != "up"))
                        return ConsoleResult::fail("usage: hold CONTROL down|up");
                    int found = 0;
                    // There is no break after a match: two controls with the same name are both
                    // set, and the answer is then 2.
                    for (OnScreenControl* c : e.findObjectsOfType<OnScreenControl>())
                        if (c->control == a.words[0]) {
                            c->setHeld(a.words[1] == "down");
                            ++found;
                        }
                    // No match counts as a failure, so a misspelt name does not pass for a control
                    // that was held.
                    if (!found)
                        return ConsoleResult::fail("no on-screen control \"" + a.words[0] + "\" is shown");
                    return {found, ""};
                });

    console.add("physics", "physics                     counts of the physics world",
                [&e](const ConsoleArgs&) -> ConsoleResult {
                    const PhysicsSystem* p = e.system<PhysicsSystem>();
                    if (!p) return ConsoleResult::fail("no physics system");
                    // One call supplies the six numbers, so they describe the same moment.
                    const PhysicsSystem::Stats s = p->stats();
                    return {json{{"bodies", s.bodies},
                                 {"staticObjects", s.staticObjects},
                                 {"movingObjects", s.movingObjects},
                                 {"watched", s.watched},
                                 {"steps", s.steps},
                                 {"reportsDelivered", s.reportsDelivered}},
                            ""};
                });
}

}  // namespace binrun
