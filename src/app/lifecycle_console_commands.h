#pragma once
// Console commands of the application's life on a phone: lifecycle background|foreground|lowmemory.

namespace binrun {

class Console;
void addLifecycleConsoleCommands(Console& console);

}  // namespace binrun
