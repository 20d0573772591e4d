#pragma once
// Named actions of the game ("Throttle", "SteerLeft", "PickUp", "Back", ...) bound to keys, gamepad
// buttons and gamepad half-axes, so a player can remap them from a settings file.
//
// A source is written "key:NAME" (a keyboard key as Input names it), "pad:NAME" (an SDL game
// controller button) or "axis:NAME+" / "axis:NAME-" (one half of an SDL axis). The settings file is
//   {"bindings": {"Throttle": ["key:up", "key:w", "axis:righttrigger+"], "PickUp": ["key:e"]}}
// and each action it names replaces that action's sources; actions it leaves out keep their defaults.
// A file that cannot be read as such is refused as a whole: one message naming the file and the entry,
// every action back to its default, and the file itself is never written.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace binrun {

class Input;

class InputMap {
  public:
    struct Source {
        enum class Kind { Key, Button, AxisPositive, AxisNegative };
        Kind kind = Kind::Key;
        std::string name;

        std::string text() const;  ///< as written in the settings file
    };

    /// A half-axis counts as held from this far out.
    static constexpr float kAxisPress = 0.5f;
    /// Below this an axis reads as 0 (stick drift).
    static constexpr float kDeadZone = 0.15f;

    InputMap();  ///< the default bindings (see defaults())

    /// Throttle, Brake, SteerLeft, SteerRight, Handbrake, PickUp, Back, CameraSwitch, Reload.
    static std::map<std::string, std::vector<std::string>, std::less<>> defaults();
    void resetToDefaults();

    /// Parses "key:w", "pad:a", "axis:leftx-". "" when fine, else what is wrong with it.
    static std::string parseSource(const std::string& text, Source& out);
    /// Replaces the sources of `action` (made if new). "" or a message; on a message nothing changes.
    std::string setBinding(const std::string& action, const std::vector<std::string>& sources);
    const std::vector<Source>* binding(std::string_view action) const;
    nlohmann::json toJson() const;

    /// Reads the settings file at `path`. A missing file is no problem (""); a bad one gives a message,
    /// leaves the defaults in force and is not touched.
    std::string loadFile(const std::string& path);
    /// The same from JSON text; `where` names it in messages.
    std::string loadText(const std::string& text, const std::string& where);

    bool held(const Input& input, std::string_view action) const;
    bool pressed(const Input& input, std::string_view action) const;  ///< went down this frame
    /// Went down since the last physics step: a key or button source, or the action's on-screen button.
    bool pressedInStep(const Input& input, std::string_view action) const;
    float value(const Input& input, std::string_view action) const;  ///< 0..1, the largest source

  private:
    static float valueOf(const Input& input, const std::vector<Source>& sources);

    std::map<std::string, std::vector<Source>, std::less<>> bindings_;
};

}  // namespace binrun
