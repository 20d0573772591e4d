/*
 * Fills one console with the six command areas, core first, through each area's add function.
 */
#include "app/commands/commands.h"

namespace binrun {

void addConsoleCommands(Console& console) {
    addCoreCommands(console);
    addUiCommands(console);
    addAutopilotCommands(console);
    addInputCommands(console);
    addRenderCommands(console);
    addLifecycleCommands(console);
}

}  // namespace binrun
