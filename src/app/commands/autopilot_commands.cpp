// The console's autopilot command: puts the autopilot on the level that is running, takes it off, or
// reports what it is doing. On foot (levels 7 and 8) the walker holds the player's stick; in the
// truck the autopilot drives, hunting the bikes on a bike level and collecting the bins otherwise.

#include "app/autopilot.h"
#include "app/commands/commands.h"
#include "app/console.h"
#include "app/game_app.h"
#include "app/walk_autopilot.h"
#include "vehicles/controllerBikes.h"

namespace binrun {

namespace {

// Shares the keys driving, mode, plans and stuck with truckState, so a script can read those from
// either answer; mode tells the two apart, since truckState gives bikes or bins.
json walkerState(const WalkAutopilot& walker) {
    return json{{"driving", walker.enabled()},
                {"mode", "walk"},
                {"plans", walker.plans()},
                {"stuck", walker.stuckCount()},
                {"player", {walker.gameObject().position().x, walker.gameObject().position().z}}};
}

json truckState(const Autopilot& pilot) {
    const controllerBikes* bikes = controllerBikes::instance.get();
    // The mode follows the bikes' own state, not the hunter's: once the list of active bikes is
    // empty it reads bins, while hunt still gives the hunter's current mode.
    const bool hunting = bikes && bikes->isActiveAndEnabled() && !bikes->activeBikes.empty();
    const AutopilotDriver& d = pilot.driver();
    json riders = json::array();
    // Empty references in the list are skipped, so bikes can be shorter than activeBikes; with no
    // hunt it stays an empty array, not null.
    if (hunting)
        for (const ObjectRef& bike : bikes->activeBikes)
            if (bike) riders.push_back({bike->position().x, bike->position().z});
    // Indexed by BikeHunter::Mode, so the order must match the enum: chase is 1 and reads
    // kModes[1]. A new mode needs its name here, or the index runs past the end.
    static const char* const kModes[] = {"intercept", "chase", "wait"};
    return json{{"driving", pilot.enabled()},
                {"hunt", kModes[static_cast<int>(pilot.hunter().mode())]},
                {"bikes", riders},
                {"mode", hunting ? "bikes" : "bins"},
                {"plans", d.plans()},
                {"stuck", d.stuckCount()},
                {"remaining", d.remainingMetres()},
                {"arrived", d.arrived()},
                {"onBikePath", pilot.hunter().onPath()},
                {"bikeContacts", pilot.hunter().contacts()},
                {"truck", {pilot.gameObject().position().x, pilot.gameObject().position().z}}};
}

ConsoleResult autopilot(Console& console, const ConsoleArgs& a) {
    Engine& e = console.app().engine();
    const std::string what = a.words.empty() ? "" : a.words[0];
    if (!what.empty() && what != "on" && what != "off")
        return ConsoleResult::fail("usage: autopilot [on|off], got " + what);
    if (what == "on") {
        // The walker is tried first, and a null from it means trying the truck. Only on attaches
        // anything; a bare query or off works with what is already there.
        if (WalkAutopilot* walker = attachWalkAutopilot(e)) return {walkerState(*walker), ""};
        Autopilot* pilot = attachAutopilot(e);
        if (!pilot)
            return ConsoleResult::fail(
                "no truck with a VehicleController and no player on foot in the scene");
        return {truckState(*pilot), ""};
    }
    if (auto* walker = e.findObjectOfType<WalkAutopilot>()) {
        if (what == "off") walker->setEnabled(false);
        return {walkerState(*walker), ""};
    }
    if (auto* pilot = e.findObjectOfType<Autopilot>()) {
        if (what == "off") pilot->setEnabled(false);
        return {truckState(*pilot), ""};
    }
    // With no autopilot in the scene, off and a bare query succeed and report that nothing drives.
    return {json{{"driving", false}}, ""};
}

}  // namespace

void addAutopilotCommands(Console& c) {
    c.add("autopilot",
          "autopilot [on|off]          the autopilot plays the running level (truck, bikes or on foot); its "
          "state",
          autopilot);
}

}  // namespace binrun
