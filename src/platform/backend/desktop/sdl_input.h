#pragma once
// Turns SDL's keyboard events into the engine's Input, by the names the game knows ("escape",
// "space", "up", "w", "f3", "left shift", ...; the phone's back key arrives as "escape"). Key repeat is
// ignored: a held key is pressed once. Losing focus releases every key, so none sticks.
// Mouse and touch go to the Input's and the UI's pointers in drawable pixels: the mouse is pointer 0,
// each finger a pointer of its own (SDL's mouse events made up from touches are skipped, so a tap
// counts once). Gamepads are opened as they are plugged in; their buttons and axes reach the Input by
// SDL's game controller names.

#include <SDL2/SDL.h>

#include <string>

namespace binrun {

class Input;
class UiSystem;

struct PointerSpace {
    float scaleX = 1, scaleY = 1;  // drawable pixels per window unit (high-DPI screens)
    float width = 1, height = 1;   // drawable pixels (touches come as fractions of it)
};

// The game's name of an SDL key: SDL's own name in lower case ("" for keys without one).
std::string keyName(SDL_Keycode key);

// Feeds one event to `input`; returns true when it was a keyboard or focus event it used.
bool feedKeyboard(const SDL_Event& event, Input& input);

// Feeds one mouse or touch event to the Input and, when there is one, the UI; true when it was one.
bool feedPointer(const SDL_Event& event, Input& input, UiSystem* ui, const PointerSpace& space);

// Opens a plugged-in gamepad and feeds its buttons and axes to `input`; true when it was such an event.
bool feedGamepad(const SDL_Event& event, Input& input);

// A short rumble on every open gamepad (the phone's vibration in a window); pads without a motor ignore it.
void rumbleGamepads(unsigned milliseconds);

}  // namespace binrun
