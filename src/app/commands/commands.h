#pragma once
// The console's commands, one file an area, one function a command. Each add…Commands puts its
// area's commands into the console; addConsoleCommands puts them all.
//
//   core       help load frames seconds realtime call get set static active find tree prefs log key
//              seed timescale sequences scene quit
//   input      axis pad touch bindings bind hold physics
//   ui         press text ui tap pointer screen layout safearea audio
//   render     screenshot debugview camera
//   autopilot  autopilot
//   lifecycle  lifecycle

namespace binrun {

class Console;

void addCoreCommands(Console& console);
void addInputCommands(Console& console);
void addUiCommands(Console& console);
void addRenderCommands(Console& console);
void addAutopilotCommands(Console& console);
void addLifecycleCommands(Console& console);

void addConsoleCommands(Console& console);

}  // namespace binrun
