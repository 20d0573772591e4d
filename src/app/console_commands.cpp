#include "app/console.h"
#include "app/input_console_commands.h"

namespace binrun {

// The layers' commands (UI, audio, input, screenshots) are added here as they land.
void addConsoleCommands(Console& console) {
    addInputConsoleCommands(console);
}

}  // namespace binrun
