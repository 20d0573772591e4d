#pragma once

namespace binrun {
class Console;
/// axis, pad, touch, bindings, bind, hold: gamepad, touch and on-screen input from the console.
void addInputConsoleCommands(Console& console);
}  // namespace binrun
