#include "app/autopilot_run.h"
#include "app/console.h"
#include "app/input_console_commands.h"
#include "app/lifecycle_console_commands.h"
#if BINRUN_DESKTOP
#include "app/render_console_commands.h"
#endif
#include "app/ui_console_commands.h"

namespace binrun {

// The layers' commands (UI, audio, input, screenshots), each defined beside its layer's other commands.
void addConsoleCommands(Console& console) {
    addUiConsoleCommands(console);
    addAutopilotCommands(console);
    addInputConsoleCommands(console);
#if BINRUN_DESKTOP
    addRenderConsoleCommands(console);  // screenshots need the GL renderer
#endif
    addLifecycleConsoleCommands(console);
}

}  // namespace binrun
