/*
 * Turns SDL events into calls on the engine's Input and, for pointers, on the UI as well. Each
 * feed function takes one event and returns whether it was of its kind, keeping no state of its
 * own between calls. Losing the window's focus concerns two of them: feedKeyboard lets go of the
 * Input and returns true, while feedPointer lets go of the UI's pointers and returns false, so
 * that event has to reach both.
 */
#include "platform/backend/desktop/sdl_input.h"

#include <cctype>

#include "platform/input/input.h"
#include "platform/ui/ui_system.h"

namespace binrun {

// One lower-case name per key, so SDL's "F11" becomes "f11" and both enter keys are "return". A
// key SDL has no name for gives an empty string, which feedKeyboard ignores. Press and release
// both go through here, so their names match.
std::string keyName(SDL_Keycode key) {
    if (key == SDLK_AC_BACK) return "escape";
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return "return";
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool feedKeyboard(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // The repeats of a held key are swallowed: the event counts as handled but presses
            // nothing again.
            if (!e.key.repeat) {
                const std::string name = keyName(e.key.keysym.sym);
                if (!name.empty()) input.press(name);
            }
            return true;
        case SDL_KEYUP: {
            const std::string name = keyName(e.key.keysym.sym);
            if (!name.empty()) input.release(name);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Everything held is let go at once, so no key stays down while another window has
                // the focus.
                input.releaseAll();
                return true;
            }
            return false;
        default:
            return false;
    }
}

namespace {

// A pointer event in drawable pixels, for both the Input and the UI.
struct PointerEvent {
    enum class Kind { Down, Move, Up } kind;
    int id;
    float x, y;
};

// Writes `out` only when it returns true. The mouse is pointer 0 and only its left button counts,
// though its moves pass with no button held.
bool pointerEventOf(const SDL_Event& e, const PointerSpace& space, PointerEvent& out) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can also report a touch as a mouse; without this check one finger would press
            // twice, as pointer 0 and under its own id.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            // Mouse positions come in window units: at a scale of 1.5, x = 200 becomes pixel 300.
            out = {e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 0,
                   static_cast<float>(e.button.x) * space.scaleX,
                   static_cast<float>(e.button.y) * space.scaleY};
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            out = {PointerEvent::Kind::Move, 0, static_cast<float>(e.motion.x) * space.scaleX,
                   static_cast<float>(e.motion.y) * space.scaleY};
            return true;
        // The remainder is taken unsigned, so even a negative finger id lands between 1 and
        // 1000000.
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger ids are large numbers; pointer ids stay small and clear of the mouse's 0.
            const int id =
                1 + static_cast<int>(static_cast<unsigned long long>(e.tfinger.fingerId) % 1000000u);
            const PointerEvent::Kind kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                                            : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                                     : PointerEvent::Kind::Move;
            // Finger positions are fractions of the window, so they take its full size and not the
            // scale: 0.25 of a width of 1920 is pixel 480.
            out = {kind, id, e.tfinger.x * space.width, e.tfinger.y * space.height};
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

bool feedPointer(const SDL_Event& e, Input& input, UiSystem* ui, const PointerSpace& space) {
    // Not a pointer event, so the function still goes on to return false below.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && ui)
        ui->releaseAllPointers();
    PointerEvent p;
    if (!pointerEventOf(e, space, p)) return false;
    const glm::vec2 at(p.x, p.y);
    switch (p.kind) {
        // Input and UI get the same id and pixels, the Input first; `ui` may be null.
        case PointerEvent::Kind::Down:
            input.pointerDown(p.id, at);
            if (ui) ui->pointerDown(p.x, p.y, p.id);
            break;
        case PointerEvent::Kind::Move:
            input.pointerMove(p.id, at);
            if (ui) ui->pointerMove(p.x, p.y, p.id);
            break;
        case PointerEvent::Kind::Up:
            input.pointerUp(p.id, at);
            if (ui) ui->pointerUp(p.x, p.y, p.id);
            break;
    }
    return true;
}

void rumbleGamepads(unsigned milliseconds) {
    // The lookup finds only controllers that are open, so joysticks feedGamepad has not opened are
    // passed over. The low-frequency motor runs at about 3/8 strength and the high-frequency one
    // at 3/4.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
            SDL_GameControllerRumble(pad, 0x6000, 0xC000, milliseconds);
}

bool feedGamepad(const SDL_Event& e, Input& input) {
    switch (e.type) {
        // A controller sends its button and axis events only once it is open. In this event
        // `which` is a device index, as the open call wants, and not an instance id.
        case SDL_CONTROLLERDEVICEADDED:
            // Kept open for the whole run: SDL closes every controller when its subsystem stops.
            SDL_GameControllerOpen(e.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const char* name =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (!name) return true;
            // The pad's back button is the device's back key, which the game hears as escape.
            const bool back = e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK;
            // Back goes out twice, as a pad button and as a key, and both have to be released or
            // escape would stay held.
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                input.pressButton(name);
                if (back) input.press("escape");
            } else {
                input.releaseButton(name);
                if (back) input.release("escape");
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const char* name =
                SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
            // Full deflection, 32767, gives 1; the raw range reaches -32768, so the other end
            // falls a hair below -1. No dead zone is applied here.
            if (name) input.setAxis(name, static_cast<float>(e.caxis.value) / 32767.0f);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace binrun
