/*
 * Turns named actions into readings of keys, gamepad buttons and half-axes, using a table from
 * action name to a list of sources. The table starts from built-in defaults and changes through
 * setBinding, where source text is parsed and checked against the names Input knows, so the
 * queries work on parsed sources. Loading a settings file builds a separate map and moves it in
 * only when every entry has passed; a refusal puts the defaults back. The queries keep no state of
 * their own: what is down now, this frame or this step comes from the Input passed in.
 */
#include "platform/input/input_map.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/json_text.h"
#include "platform/input/input.h"

namespace binrun {

namespace {

// Folds one direction of an axis into 0..1. With leftx at -0.6, AxisNegative gives 0.6 and
// AxisPositive gives 0. Values past the dead zone are not rescaled, so 0.2 stays 0.2.
float halfAxis(float value, InputMap::Source::Kind kind) {
    const float v = kind == InputMap::Source::Kind::AxisPositive ? value : -value;
    return v < InputMap::kDeadZone ? 0.0f : std::min(v, 1.0f);
}

}  // namespace

// The inverse of parseSource: the text returned here parses back to the same source.
std::string InputMap::Source::text() const {
    switch (kind) {
        case Kind::Key:
            return "key:" + name;
        case Kind::Button:
            return "pad:" + name;
        case Kind::AxisPositive:
            return "axis:" + name + "+";
        case Kind::AxisNegative:
            return "axis:" + name + "-";
    }
    return name;
}

InputMap::InputMap() {
    resetToDefaults();
}

std::map<std::string, std::vector<std::string>, std::less<>> InputMap::defaults() {
    return {
        {"Throttle", {"key:up", "key:w", "axis:righttrigger+", "axis:lefty-"}},
        {"Brake", {"key:down", "key:s", "axis:lefttrigger+", "axis:lefty+"}},
        {"SteerLeft", {"key:left", "key:a", "axis:leftx-", "pad:dpleft"}},
        {"SteerRight", {"key:right", "key:d", "axis:leftx+", "pad:dpright"}},
        {"Handbrake", {"key:space", "pad:b"}},
        {"PickUp", {"key:k", "pad:x"}},
        {"Back", {"key:escape", "pad:back"}},
        {"CameraSwitch", {"key:c", "pad:y"}},
        {"Reload", {"key:r"}},
    };
}

void InputMap::resetToDefaults() {
    bindings_.clear();
    // Goes through setBinding, so defaults are checked like a player's entries. The message is
    // dropped here, and a default that does not parse would leave its action unbound.
    for (const auto& [action, sources] : defaults()) setBinding(action, sources);
}

// Splits at the first colon and writes out only on success, so a caller's source is untouched when
// a message comes back.
std::string InputMap::parseSource(const std::string& text, Source& out) {
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return "\"" + text + "\" is not a source: write key:NAME, pad:BUTTON or axis:AXIS+ / axis:AXIS-";
    const std::string kind = text.substr(0, colon);
    std::string name = text.substr(colon + 1);
    if (kind == "key") {
        if (name.empty()) return "\"" + text + "\" names no key";
        if (!Input::isKeyName(name)) return "\"" + name + "\" is not a key name";
        out = Source{Source::Kind::Key, name};
        return "";
    }
    if (kind == "pad") {
        if (!Input::isGamepadButton(name)) return "\"" + name + "\" is not a gamepad button";
        out = Source{Source::Kind::Button, name};
        return "";
    }
    if (kind == "axis") {
        // The blank stands in for a missing sign, so "axis:" gets the message below and pop_back
        // never runs on an empty string. For "axis:leftx-" the sign is '-' and the name checked is
        // "leftx".
        const char sign = name.empty() ? ' ' : name.back();
        if (sign != '+' && sign != '-') return "\"" + text + "\" needs + or - after the axis name";
        name.pop_back();
        if (!Input::isGamepadAxis(name)) return "\"" + name + "\" is not a gamepad axis";
        out = Source{sign == '+' ? Source::Kind::AxisPositive : Source::Kind::AxisNegative, name};
        return "";
    }
    return "\"" + kind + "\" is not a kind of source (key, pad or axis)";
}

std::string InputMap::setBinding(const std::string& action, const std::vector<std::string>& sources) {
    if (action.empty()) return "an action needs a name";
    // Only actions listed in defaults() can be bound, so a new action has to be added there first.
    const auto known = defaults();
    if (!known.count(action)) {
        std::string list;
        for (const auto& [name, sources] : known) list += (list.empty() ? "" : ", ") + name;
        return "\"" + action + "\" is not an action (" + list + ")";
    }
    // Parsed into a local list so that one bad source leaves the old binding whole. An empty list
    // is accepted and leaves the action with no sources.
    std::vector<Source> parsed;
    for (const std::string& s : sources) {
        Source source;
        if (std::string e = parseSource(s, source); !e.empty()) return e;
        parsed.push_back(source);
    }
    bindings_[action] = std::move(parsed);
    return "";
}

// The pointer leads into bindings_, so it must not be kept across a reset or a load. Null means
// the action has no entry, which differs from an entry with an empty list.
const std::vector<InputMap::Source>* InputMap::binding(std::string_view action) const {
    auto it = bindings_.find(action);
    return it == bindings_.end() ? nullptr : &it->second;
}

// Gives the inner object only; loadText expects it under a "bindings" key.
nlohmann::json InputMap::toJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [action, sources] : bindings_) {
        nlohmann::json list = nlohmann::json::array();
        for (const Source& s : sources) list.push_back(s.text());
        out[action] = list;
    }
    return out;
}

std::string InputMap::loadFile(const std::string& path) {
    std::error_code ec;
    // Returns without touching the current bindings. If the check itself fails, ec is set and the
    // open below decides.
    if (!std::filesystem::exists(path, ec) && !ec) return "";  // no settings file: the defaults
    std::ifstream in(path, std::ios::binary);
    // The directory test is needed because on some systems opening a directory as a stream
    // succeeds.
    if (std::filesystem::is_directory(path, ec) || !in) {
        resetToDefaults();
        return path + ": cannot read the controls file; using the default controls";
    }
    std::stringstream text;
    text << in.rdbuf();
    return loadText(text.str(), path);
}

std::string InputMap::loadText(const std::string& text, const std::string& where) {
    auto refuse = [&](const std::string& why) {
        resetToDefaults();
        return where + ": " + why + "; using the default controls";
    };
    nlohmann::json doc;
    // The parser is given where, so its message is not prefixed with it again.
    if (std::string err = JsonText::parse(where, text, doc); !err.empty()) {
        resetToDefaults();
        return err + " (not valid JSON); using the default controls";
    }
    // The order matters: contains must come before operator[], which would insert a missing key
    // into doc.
    if (!doc.is_object() || !doc.contains("bindings") || !doc["bindings"].is_object())
        return refuse("expected {\"bindings\": {\"ACTION\": [\"key:NAME\", ...]}}");
    for (const auto& [key, value] : doc.items())
        if (key != "bindings")
            return refuse("unknown key \"" + key + "\" (the file holds \"bindings\" only)");
    // Starts from the defaults, not from the current bindings, so actions the file leaves out get
    // their default sources even if they were rebound before.
    InputMap loaded;
    for (const auto& [action, list] : doc["bindings"].items()) {
        if (!list.is_array()) return refuse("bindings." + action + ": expected a list of sources");
        std::vector<std::string> sources;
        for (const auto& s : list) {
            if (!s.is_string()) return refuse("bindings." + action + ": every source is a string");
            sources.push_back(s.get<std::string>());
        }
        if (std::string e = loaded.setBinding(action, sources); !e.empty())
            return refuse("bindings." + action + ": " + e);
    }
    bindings_ = std::move(loaded.bindings_);
    return "";
}

float InputMap::value(const Input& input, std::string_view action) const {
    const std::vector<Source>* sources = binding(action);
    return sources ? valueOf(input, *sources) : 0.0f;
}

// Keys and buttons count as 1 and half-axes by how far they are out; the largest wins and nothing
// is summed. A trigger at 0.4 gives 0.4, and with a bound key held as well gives 1.
float InputMap::valueOf(const Input& input, const std::vector<Source>& sources) {
    float best = 0.0f;
    for (const Source& s : sources) {
        switch (s.kind) {
            case Source::Kind::Key:
                if (input.getKey(s.name)) best = 1.0f;
                break;
            case Source::Kind::Button:
                if (input.getButton(s.name)) best = 1.0f;
                break;
            default:
                best = std::max(best, halfAxis(input.axis(s.name), s.kind));
                break;
        }
    }
    return best;
}

bool InputMap::held(const Input& input, std::string_view action) const {
    // A trigger at 0.4 therefore has a value but is not held.
    return value(input, action) >= kAxisPress;
}

// Half-axes are skipped here. Other sources are not consulted either, so a second key going down
// while the first is held counts, unlike in pressed().
bool InputMap::pressedInStep(const Input& input, std::string_view action) const {
    if (input.actionPressedOnScreenInStep(action)) return true;
    const std::vector<Source>* sources = binding(action);
    if (!sources) return false;
    for (const Source& s : *sources) {
        if (s.kind == Source::Kind::Key && input.keyPressedInStep(s.name)) return true;
        if (s.kind == Source::Kind::Button && input.buttonPressedInStep(s.name)) return true;
    }
    return false;
}

bool InputMap::pressed(const Input& input, std::string_view action) const {
    if (input.idle()) return false;
    if (input.actionPressedOnScreen(action)) return true;
    const std::vector<Source>* sources = binding(action);  // looked up once for the whole question
    // An action below the threshold now cannot have been pressed this frame, which spares the loop
    // in the common case.
    if (!sources || valueOf(input, *sources) < kAxisPress) return false;
    // Down this frame: some source went down now, and no other source was already holding it.
    bool wentDown = false, wasHeld = false;
    for (const Source& s : *sources) {
        switch (s.kind) {
            case Source::Kind::Key:
                wentDown |= input.getKeyDown(s.name);
                // Held and not newly down means it was down before this frame. With "up" held,
                // pressing "w" sets both flags and the action is not pressed again.
                wasHeld |= input.getKey(s.name) && !input.getKeyDown(s.name);
                break;
            case Source::Kind::Button:
                wentDown |= input.getButtonDown(s.name);
                wasHeld |= input.getButton(s.name) && !input.getButtonDown(s.name);
                break;
            default: {
                // A half-axis has no down event, so the crossing is found from two readings: 0.3
                // then 0.6 is a press, 0.6 then 0.7 is a hold.
                const bool now = halfAxis(input.axis(s.name), s.kind) >= kAxisPress;
                const bool before = halfAxis(input.previousAxis(s.name), s.kind) >= kAxisPress;
                wentDown |= now && !before;
                wasHeld |= before;
                break;
            }
        }
    }
    return wentDown && !wasHeld;
}

}  // namespace binrun
