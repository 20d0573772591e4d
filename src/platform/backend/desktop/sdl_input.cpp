#include "platform/backend/desktop/sdl_input.h"

#include <cctype>

#include "platform/input/input.h"
#include "platform/ui/ui_system.h"

namespace binrun {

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
                input.releaseAll();
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool feedPointer(const SDL_Event& e, UiSystem& ui, const PointerSpace& space) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                ui.pointerDown(static_cast<float>(e.button.x) * space.scaleX,
                               static_cast<float>(e.button.y) * space.scaleY, 0);
            else
                ui.pointerUp(static_cast<float>(e.button.x) * space.scaleX,
                             static_cast<float>(e.button.y) * space.scaleY, 0);
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            ui.pointerMove(static_cast<float>(e.motion.x) * space.scaleX,
                           static_cast<float>(e.motion.y) * space.scaleY, 0);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger ids are large numbers; the UI's pointer ids stay clear of the mouse's 0.
            const int id =
                1 + static_cast<int>(static_cast<unsigned long long>(e.tfinger.fingerId) % 1000000u);
            const float x = e.tfinger.x * space.width, y = e.tfinger.y * space.height;
            if (e.type == SDL_FINGERDOWN) ui.pointerDown(x, y, id);
            if (e.type == SDL_FINGERMOTION) ui.pointerMove(x, y, id);
            if (e.type == SDL_FINGERUP) ui.pointerUp(x, y, id);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ui.releaseAllPointers();
            return false;
        default:
            return false;
    }
}

}  // namespace binrun
