// SDL events as the window hands them to the game's input.
#include <gtest/gtest.h>

#include "platform/backend/desktop/sdl_input.h"
#include "platform/input/input.h"

using namespace binrun;

namespace {

SDL_Event padButton(Uint32 type, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

TEST(SdlInputTest, ThePadsBackButtonIsTheBackKey) {
    Input input;
    ASSERT_TRUE(feedGamepad(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_BACK), input));
    EXPECT_TRUE(input.getKey("escape"));
    EXPECT_TRUE(input.getButton("back"));
    feedGamepad(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_BACK), input);
    EXPECT_TRUE(input.getKeyUp("escape"));  // menus act on the release, as on a phone

    Input other;
    feedGamepad(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), other);
    EXPECT_TRUE(other.getButton("a"));
    EXPECT_FALSE(other.getKey("escape"));
}

}  // namespace
