#pragma once
// Turns SDL's keyboard events into the engine's Input, by the names the game knows ("escape",
// "space", "up", "w", "f3", "left shift", ...; the phone's back key arrives as "escape"). Key repeat is
// ignored: a held key is pressed once. Losing focus releases every key, so none sticks.

#include <SDL2/SDL.h>

#include <string>

namespace binrun {

class Input;

// The game's name of an SDL key: SDL's own name in lower case ("" for keys without one).
std::string keyName(SDL_Keycode key);

// Feeds one event to `input`; returns true when it was a keyboard or focus event it used.
bool feedKeyboard(const SDL_Event& event, Input& input);

}  // namespace binrun
