#pragma once
// The desktop build reads the game's files through SDL_RWops, the same call that on a phone opens
// the files packed in the app (SDL_RWFromFile reads Android's assets).

#include <string>

#include "platform/core/game_files.h"

namespace binrun {

FileRead readWithSdl(const std::string& fullPath);

}  // namespace binrun
