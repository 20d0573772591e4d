#include "app/commands/commands.h"

namespace binrun {

void addConsoleCommands(Console& console) {
    addCoreCommands(console);
    addUiCommands(console);
    addAutopilotCommands(console);
    addInputCommands(console);
#if BINRUN_DESKTOP
    addRenderCommands(console);  // screenshots need the GL renderer
#endif
    addLifecycleCommands(console);
}

}  // namespace binrun
