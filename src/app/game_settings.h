#pragma once
// GameSettings: what a packager or player may change without a new build, kept in
// <data folder>/settings.json:
//   {"storeHost": "play.google.com", "developerIdAndroid": "...", "developerIdIOS": "...",
//    "packageId": "org.binrun.game",
//    "display": {...}}   (window size, fullscreen, vsync, quality, keys: see display_settings.h)
// A missing file is written with the defaults. A file that cannot be read or holds anything wrong (bad
// JSON, an unknown key, a value that is not a non-empty string or a bad display value, a host that is not a
// plain host name) gives one message naming the file and the fault; the defaults are used and the file is
// left as it is. Keys left out take their defaults. The host must be a bare name ("play.google.com": letters,
// digits, hyphens and dots, no scheme, port, path or user) so that store addresses can only ever be
// https pages on it.

#include <nlohmann/json.hpp>
#include <string>

#include "app/display_settings.h"
#include "platform/device/device.h"

namespace binrun {

class GameSettings {
  public:
    static constexpr const char* fileName = "settings.json";

    std::string storeHost;
    std::string developerIdAndroid;
    std::string developerIdIOS;
    std::string packageId;
    DisplaySettings display;  // "display": window, quality and the window's own keys

    // The device's built-in values.
    static GameSettings defaults();

    struct Loaded;
    // Reads <dataDir>/settings.json, writing it with the defaults when it does not exist.
    static Loaded loadOrCreate(const std::string& dataDir);
    // Reads settings from JSON text; `source` names it in messages.
    static Loaded parse(const std::string& text, const std::string& source);

    static bool isPlainHostName(const std::string& host);

    nlohmann::json toJson() const;
    void applyTo(Device& device) const;
};

struct GameSettings::Loaded {
    GameSettings settings;
    std::string problem;  // "" when the file was fine (or written anew); else the line to log
};

}  // namespace binrun
