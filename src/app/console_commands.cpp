#include "app/autopilot_run.h"
#include "app/console.h"
#include "app/input_console_commands.h"
#include "app/render_console_commands.h"
#include "app/ui_console_commands.h"

namespace binrun {

// The layers' commands (UI, audio, input, screenshots), each defined beside its layer's other commands.
void addConsoleCommands(Console& console) {
    addUiConsoleCommands(console);
    addAutopilotCommands(console);
    addInputConsoleCommands(console);
    addRenderConsoleCommands(console);
}

}  // namespace binrun
