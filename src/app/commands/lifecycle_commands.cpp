// Console commands of the application's life on a phone: lifecycle background|foreground|lowmemory.
#include "app/commands/commands.h"
#include "app/console.h"
#include "app/game_app.h"

namespace binrun {

// Passes typed lifecycle events to the GameApp and answers with the state it is then in; the
// handler keeps a reference to the app, which must outlive it.
void addLifecycleCommands(Console& console) {
    GameApp& app = console.app();
    console.add(
        "lifecycle", "lifecycle [background|foreground|lowmemory]  as the phone sends the game away and back",
        [&app](const ConsoleArgs& a) -> ConsoleResult {
            // No word, or a quoted empty one, leaves this empty: none of the events below fires
            // and the command only reads the state.
            const std::string what = a.words.empty() ? "" : a.words[0];
            if (a.words.size() > 1 ||
                (!what.empty() && what != "background" && what != "foreground" && what != "lowmemory"))
                return ConsoleResult::fail("usage: lifecycle [background|foreground|lowmemory]");
            if (what == "background") app.enterBackground("console");
            if (what == "foreground") app.enterForeground("console");
            if (what == "lowmemory") app.lowMemory();
            // lowmemory has no state of its own, so it too answers background or foreground.
            return {app.inBackground() ? "background" : "foreground", ""};
        });
}

}  // namespace binrun
