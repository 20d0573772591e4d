#pragma once
// DisplaySettings: how the game shows itself on this computer, kept in <data folder>/display.json:
//   {"resolution": [1280, 720], "fullscreen": false, "vsync": true,
//    "quality": {"shadows": true, "shadowMapSize": 2048, "drawDistance": 400},
//    "keys": {"fullscreen": "f11", "debugView": "f3", "screenshot": "f12"}}
// A missing file is written with the defaults. A file that cannot be read or holds anything wrong (bad
// JSON, an unknown key, a value of the wrong kind or out of range) gives one message naming the file
// and every fault; the faulty values take their defaults, the rest are used, and the file is left as
// it is. Keys left out take their defaults. Driving keys live in the input bindings, not here.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/render/render_settings.h"

namespace binrun {

class DisplaySettings {
  public:
    static constexpr const char* fileName = "display.json";

    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool shadows = true;
    int shadowMapSize = 2048;     // 256 .. 8192
    float drawDistance = 400.0f;  // metres, 50 .. 5000
    std::string fullscreenKey = "f11";
    std::string debugViewKey = "f3";
    std::string screenshotKey = "f12";

    struct Loaded;
    // Reads <dataDir>/display.json, writing it with the defaults when it does not exist.
    static Loaded loadOrCreate(const std::string& dataDir);
    // Reads settings from JSON text; `source` names it in messages.
    static Loaded parse(const std::string& text, const std::string& source);

    nlohmann::json toJson() const;
    void applyTo(RenderSettings& render) const;
};

struct DisplaySettings::Loaded {
    DisplaySettings settings;
    std::string problem;  // "" when the file was fine (or written anew); else the line to log
};

}  // namespace binrun
