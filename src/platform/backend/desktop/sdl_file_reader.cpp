#include "platform/backend/desktop/sdl_file_reader.h"

#include <SDL.h>

namespace binrun {

FileRead readWithSdl(const std::string& fullPath) {
    SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
    if (!rw) return {"", fullPath + ": cannot be opened (" + SDL_GetError() + ")"};
    FileRead out;
    const Sint64 size = SDL_RWsize(rw);
    if (size > 0) out.bytes.reserve(static_cast<size_t>(size));
    char chunk[65536];
    size_t got = 0;
    while ((got = SDL_RWread(rw, chunk, 1, sizeof chunk)) > 0) out.bytes.append(chunk, got);
    // SDL_RWread gives 0 at the end and on an error alike; a short file says which.
    if (size >= 0 && static_cast<Sint64>(out.bytes.size()) != size)
        out = {"", fullPath + ": cannot be read (" + SDL_GetError() + ")"};
    SDL_RWclose(rw);
    return out;
}

}  // namespace binrun
