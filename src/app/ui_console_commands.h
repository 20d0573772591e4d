#pragma once
// Console commands of the UI and audio layers: press, text, ui, tap, pointer, screen, audio.

namespace binrun {

class Console;
void addUiConsoleCommands(Console& console);

}  // namespace binrun
