#pragma once
// DisplaySettings: how the game shows itself on this computer, the "display" record of the data
// folder's settings.json (see GameSettings):
//   "display": {"resolution": [1280, 720], "fullscreen": false, "vsync": true,
//               "quality": {"preset": "low", "drawDistance": 400},
//               "keys": {"fullscreen": "f11", "debugView": "f3", "screenshot": "f12"}}
// Keys left out take their defaults. Driving keys live in the input bindings, not here.
// The quality preset picks the 3D pass's render scale and the shadows ("low": 0.5, no shadows;
// "medium": 0.75, a 1024 shadow map; "high": 1.0, a 2048 map); "shadows", "shadowMapSize" and
// "renderScale" beside it override the preset's choice, and only those that differ from it are written.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/render/render_settings.h"

namespace binrun {

struct DisplaySettings {
    int width = 1280;  // window size in screen units
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string preset = "low";  // "low", "medium" or "high"; the values below are low's
    bool shadows = false;
    int shadowMapSize = 1024;     // 256 .. 8192
    float renderScale = 0.5f;     // 0.25 .. 1: the 3D pass's size against the window's
    float drawDistance = 400.0f;  // metres, 50 .. 5000
    std::string fullscreenKey = "f11";
    std::string debugViewKey = "f3";
    std::string screenshotKey = "f12";

    // Reads the record into `out` (keys left out keep its values); "" or the first fault, naming the
    // key ("display.quality.shadowMapSize must be a whole number from 256 to 8192").
    static std::string read(const nlohmann::json& record, DisplaySettings& out);
    // Sets the preset and the values it picks; false (nothing changed) for an unknown name.
    bool usePreset(const std::string& name);
    nlohmann::json toJson() const;
    void applyTo(RenderSettings& render) const;
};

}  // namespace binrun
