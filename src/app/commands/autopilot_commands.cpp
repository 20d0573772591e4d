// The console's autopilot command: puts the autopilot on the loaded scene's truck, takes it off,
// or reports what it is doing.

#include "app/autopilot.h"
#include "app/commands/commands.h"
#include "app/console.h"
#include "app/game_app.h"

namespace binrun {

namespace {

ConsoleResult autopilot(Console& console, const ConsoleArgs& a) {
    Engine& e = console.app().engine();
    const std::string what = a.words.empty() ? "" : a.words[0];
    if (!what.empty() && what != "on" && what != "off")
        return ConsoleResult::fail("usage: autopilot [on|off], got " + what);
    Autopilot* pilot = nullptr;
    if (what == "on") {
        pilot = attachAutopilot(e);
        if (!pilot) return ConsoleResult::fail("no truck with a VehicleController in the scene");
    } else if (auto* v = e.findObjectOfType<Autopilot>()) {
        pilot = v;
        if (what == "off") pilot->setEnabled(false);
    }
    if (!pilot) return {json{{"driving", false}}, ""};
    const AutopilotDriver& d = pilot->driver();
    return {json{{"driving", pilot->enabled()},
                 {"plans", d.plans()},
                 {"stuck", d.stuckCount()},
                 {"remaining", d.remainingMetres()},
                 {"arrived", d.arrived()},
                 {"onBikePath", pilot->hunter().onPath()},
                 {"bikeContacts", pilot->hunter().contacts()},
                 {"truck", {pilot->gameObject().position().x, pilot->gameObject().position().z}}},
            ""};
}

}  // namespace

void addAutopilotCommands(Console& c) {
    c.add("autopilot", "autopilot [on|off]          the autopilot drives the truck (or stops); its state",
          autopilot);
}

}  // namespace binrun
