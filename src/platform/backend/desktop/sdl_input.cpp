#include "platform/backend/desktop/sdl_input.h"

#include <cctype>

#include "platform/input/input.h"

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

}  // namespace binrun
