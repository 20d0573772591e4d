#pragma once
// Console commands of the rendering layer:
//   screenshot FILE.png [W H]   draw the game as it stands (world and UI) and save it; in a headless
//                               run it is drawn offscreen (SDL's offscreen driver), 1280 x 720 by default
//   debugview [on|off]          read or switch the debug view (debug lines and gizmos)
//   camera X Y Z TX TY TZ       put the main camera at X Y Z looking at TX TY TZ (a "DebugCamera"
//                               tagged "MainCamera" is made when the scene has no main camera)

namespace binrun {

class Console;

void addRenderConsoleCommands(Console& console);

}  // namespace binrun
