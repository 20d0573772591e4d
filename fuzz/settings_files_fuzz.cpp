// settings.json and input.json as the game reads them at start: any text gives settings (or the
// defaults) and at most one message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/game_settings.h"
#include "platform/input/input_map.h"

using namespace binrun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameSettings::Loaded settings = GameSettings::parse(text, "settings.json");
    (void)settings;
    InputMap map;
    map.loadText(text, "input.json");
    (void)map.toJson();
    return 0;
}
