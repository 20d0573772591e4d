#include "app/console.h"

namespace binrun {

// The layers' commands (UI, audio, input, screenshots) are added here as they land.
void addConsoleCommands(Console&) {}

}  // namespace binrun
