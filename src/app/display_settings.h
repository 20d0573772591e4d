#pragma once
// DisplaySettings: how the game shows itself on this computer, the "display" record of the data
// folder's settings.json (see GameSettings):
//   "display": {"resolution": [1280, 720], "fullscreen": false, "vsync": true,
//               "quality": {"shadows": true, "shadowMapSize": 2048, "drawDistance": 400},
//               "keys": {"fullscreen": "f11", "debugView": "f3", "screenshot": "f12"}}
// Keys left out take their defaults. Driving keys live in the input bindings, not here.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/render/render_settings.h"

namespace binrun {

struct DisplaySettings {
    int width = 1280;  // window size in screen units
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool shadows = true;
    int shadowMapSize = 2048;     // 256 .. 8192
    float drawDistance = 400.0f;  // metres, 50 .. 5000
    std::string fullscreenKey = "f11";
    std::string debugViewKey = "f3";
    std::string screenshotKey = "f12";

    // Reads the record into `out` (keys left out keep its values); "" or the first fault, naming the
    // key ("display.quality.shadowMapSize must be a whole number from 256 to 8192").
    static std::string read(const nlohmann::json& record, DisplaySettings& out);
    nlohmann::json toJson() const;
    void applyTo(RenderSettings& render) const;
};

}  // namespace binrun
