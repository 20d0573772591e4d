/*
 * Builds input events, writes them as JSON objects and reads them back with strict checks. An
 * object shows its kind by the key it holds, as in {"key": "w", "down": true}, and one table maps
 * kinds to keys in both directions. fromJson() finds that key, refuses keys that do not belong,
 * then lets readFields() fill a fresh event; an empty string means success, other text is the
 * message. The table, otherKeys(), readFields() and toJson() have to agree on each kind, or what
 * is written cannot be read back.
 */
#include "platform/input/input_event.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/core/checked.h"
#include "platform/input/input.h"

namespace binrun {

using nlohmann::json;

namespace {

// Near this limit neighbouring floats lie 0.0625 apart, so the narrowing to float in readPointer()
// still keeps fractions of a pixel.
constexpr double kFarOff = 1'000'000;  // pixels: as far off the screen as anything needs to be
// Counted in bytes. The number is repeated in the text of readName()'s message, as kMaxWhy is in
// the message about "why", so change them together.
constexpr size_t kMaxName = 64;
constexpr size_t kMaxWhy = 200;

struct KindKey {
    InputEvent::Kind kind;
    const char* key;
};
// The key doubles as the event's type tag, so the strings must be distinct and must not equal a
// field name from otherKeys(), or fromJson() would see two events in one object. The array size
// must match the number of rows: a spare entry would hold a null key, which the lookups cannot
// compare.
constexpr std::array<KindKey, 15> kKindKeys = {{
    {InputEvent::Kind::Key, "key"},
    {InputEvent::Kind::ReleaseAll, "releaseAll"},
    {InputEvent::Kind::PadButton, "pad"},
    {InputEvent::Kind::Axis, "axis"},
    {InputEvent::Kind::Touch, "touch"},
    {InputEvent::Kind::UiPointer, "ui"},
    {InputEvent::Kind::UiReleaseAll, "uiReleaseAll"},
    {InputEvent::Kind::ScreenAction, "action"},
    {InputEvent::Kind::Hold, "hold"},
    {InputEvent::Kind::Screen, "screen"},
    {InputEvent::Kind::Insets, "insets"},
    {InputEvent::Kind::Load, "load"},
    {InputEvent::Kind::Seed, "seed"},
    {InputEvent::Kind::Lifecycle, "lifecycle"},
    {InputEvent::Kind::Autopilot, "autopilot"},
}};

const char* keyOf(InputEvent::Kind kind) {
    for (const KindKey& k : kKindKeys)
        if (k.kind == kind) return k.key;
    return "?";
}

const char* phaseName(InputEvent::Phase p) {
    return p == InputEvent::Phase::Down ? "down" : p == InputEvent::Phase::Move ? "move" : "up";
}

std::string quoted(const std::string& key) {
    return "\"" + key + "\"";
}

// The readers below return "" or what is wrong with the field, named.
std::string readBool(const json& o, const char* key, bool& out) {
    auto it = o.find(key);
    if (it == o.end()) return "missing " + quoted(key) + " (true or false)";
    if (!it->is_boolean()) return quoted(key) + " is " + it->dump() + ", not true or false";
    out = it->get<bool>();
    return "";
}

std::string readNumber(const json& o, const char* key, double lo, double hi, double& out) {
    auto it = o.find(key);
    if (it == o.end()) return "missing " + quoted(key);
    if (!it->is_number()) return quoted(key) + " is " + it->dump() + ", not a number";
    const double v = it->get<double>();
    // Both bounds are allowed values. isfinite() is needed because a NaN compares false with
    // either bound and would otherwise pass.
    if (!std::isfinite(v) || v < lo || v > hi)
        return quoted(key) + " is " + it->dump() + ", not from " + json(lo).dump() + " to " + json(hi).dump();
    out = v;
    return "";
}

std::string readInt(const json& o, const char* key, long long lo, long long hi, int& out) {
    auto it = o.find(key);
    if (it == o.end()) return "missing " + quoted(key);
    const std::string range = " from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!it->is_number()) return quoted(key) + " is " + it->dump() + ", not a whole number" + range;
    // Going through double loses nothing for a value that fits a 32-bit int, and an empty result
    // is refused like one beyond lo or hi. is_number_integer() turns away fractions and also 4.0,
    // which the JSON library keeps as a floating-point number.
    const std::optional<int> v = checkedCast<int>(it->get<double>());
    if (!it->is_number_integer() || !v || *v < lo || *v > hi)
        return quoted(key) + " is " + it->dump() + ", not a whole number" + range;
    out = *v;
    return "";
}

// A name made of letters, digits, spaces and "_+-./", at most kMaxName bytes; `valid` says more.
std::string readName(const json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end()) return "missing " + quoted(key);
    // The wrong value may be a whole nested object, so its text is cut to 80 bytes to keep the
    // message short.
    if (!it->is_string()) return quoted(key) + " is " + it->dump().substr(0, 80) + ", not a name";
    const std::string& s = it->get_ref<const std::string&>();
    if (s.empty() || s.size() > kMaxName) return quoted(key) + " must be 1 to 64 characters long";
    out = s;
    return "";
}

// The pointer's id sits under the kind's own key, so one reader serves both "touch" and "ui":
// {"touch": 0, "phase": "down", "x": 10, "y": 20}. A failure can leave e partly filled, which is
// why fromJson() passes a local event.
std::string readPointer(const json& o, const char* key, InputEvent& e) {
    if (std::string err = readInt(o, key, 0, INT32_MAX, e.id); !err.empty()) return err;
    std::string phase;
    if (std::string err = readName(o, "phase", phase); !err.empty()) return err;
    if (phase == "down")
        e.phase = InputEvent::Phase::Down;
    else if (phase == "move")
        e.phase = InputEvent::Phase::Move;
    else if (phase == "up")
        e.phase = InputEvent::Phase::Up;
    else
        return "\"phase\" is \"" + phase + "\", not down, move or up";
    double x = 0, y = 0;
    if (std::string err = readNumber(o, "x", -kFarOff, kFarOff, x); !err.empty()) return err;
    if (std::string err = readNumber(o, "y", -kFarOff, kFarOff, y); !err.empty()) return err;
    e.at = glm::vec2(static_cast<float>(x), static_cast<float>(y));
    return "";
}

// For kinds that carry no data, true is the one value their key may have.
std::string readTrue(const json& o, const char* key) {
    if (const json& v = o.at(key); v != json(true)) return quoted(key) + " is " + v.dump() + ", not true";
    return "";
}

// The keys each kind may hold besides its own.
std::vector<const char*> otherKeys(InputEvent::Kind kind) {
    // A key listed here is allowed, not required: readFields() insists on "down", "value" and the
    // pointer fields, while "why" may be absent.
    switch (kind) {
        case InputEvent::Kind::Key:
        case InputEvent::Kind::PadButton:
        case InputEvent::Kind::Hold:
            return {"down"};
        case InputEvent::Kind::Axis:
            return {"value"};
        case InputEvent::Kind::Touch:
        case InputEvent::Kind::UiPointer:
            return {"phase", "x", "y"};
        case InputEvent::Kind::Lifecycle:
            return {"why"};
        default:
            return {};
    }
}

// The kind's key must already have been found in o, because o.at(key) throws without it. The names
// and ranges are checked here, so a bad line is refused before it becomes an event.
std::string readFields(const json& o, InputEvent::Kind kind, InputEvent& e) {
    const char* key = keyOf(kind);
    switch (kind) {
        case InputEvent::Kind::Key:
            if (std::string err = readName(o, key, e.name); !err.empty()) return err;
            if (!Input::isKeyName(e.name)) return "\"key\": \"" + e.name + "\" is not a key name";
            return readBool(o, "down", e.down);
        case InputEvent::Kind::PadButton:
            if (std::string err = readName(o, key, e.name); !err.empty()) return err;
            if (!Input::isGamepadButton(e.name)) return "\"pad\": \"" + e.name + "\" is not a gamepad button";
            return readBool(o, "down", e.down);
        case InputEvent::Kind::Axis: {
            if (std::string err = readName(o, key, e.name); !err.empty()) return err;
            if (!Input::isGamepadAxis(e.name)) return "\"axis\": \"" + e.name + "\" is not a gamepad axis";
            // These are the limits Input::setAxis() clamps to, but here a value outside them is an
            // error: -0.5 is refused for a trigger and accepted for a stick.
            const bool trigger = e.name == "lefttrigger" || e.name == "righttrigger";
            double v = 0;
            if (std::string err = readNumber(o, "value", trigger ? 0.0 : -1.0, 1.0, v); !err.empty())
                return err;
            e.value = static_cast<float>(v);
            return "";
        }
        case InputEvent::Kind::Touch:
        case InputEvent::Kind::UiPointer:
            return readPointer(o, key, e);
        case InputEvent::Kind::ReleaseAll:
        case InputEvent::Kind::UiReleaseAll:
            return readTrue(o, key);
        case InputEvent::Kind::ScreenAction:
            return readName(o, key, e.name);
        case InputEvent::Kind::Hold:
            if (std::string err = readName(o, key, e.name); !err.empty()) return err;
            return readBool(o, "down", e.down);
        case InputEvent::Kind::Screen: {
            const json& v = o.at(key);
            if (!v.is_array() || v.size() != 2) return "\"screen\" must be [width, height]";
            // The two numbers get names so that readInt() can look them up and say which one is
            // wrong, as in: screen "width" is 0, not a whole number from 1 to 16384.
            const json size{{"width", v[0]}, {"height", v[1]}};
            if (std::string err = readInt(size, "width", 1, 16384, e.width); !err.empty())
                return "screen " + err;
            if (std::string err = readInt(size, "height", 1, 16384, e.height); !err.empty())
                return "screen " + err;
            return "";
        }
        case InputEvent::Kind::Insets: {
            const json& v = o.at(key);
            if (!v.is_array() || v.size() != 4) return "\"insets\" must be [left, top, right, bottom]";
            static const char* sides[] = {"left", "top", "right", "bottom"};
            // Each side is wrapped in a one-key object for the same reason; -3 as the second
            // number gives: insets "top" is -3, not from 0.0 to 16384.0.
            for (size_t i = 0; i < 4; ++i) {
                double side = 0;
                if (std::string err = readNumber(json{{sides[i], v[i]}}, sides[i], 0, 16384, side);
                    !err.empty())
                    return "insets " + err;
                e.insets[i] = static_cast<float>(side);
            }
            return "";
        }
        case InputEvent::Kind::Load:
            // Only the range is checked here; the reader has no build list to compare the index
            // with.
            return readInt(o, key, 0, 1000, e.id);
        case InputEvent::Kind::Seed: {
            const json& v = o.at(key);
            // readInt() will not do for a seed: it stops at the int range and goes through double,
            // which cannot hold every whole number above 2^53. Parsed text gives a non-negative
            // number as unsigned, while a json made in code from an int is signed, so both forms
            // are accepted.
            if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<long long>() >= 0))
                return "\"seed\" is " + v.dump() + ", not a whole number from 0 to 18446744073709551615";
            e.seed = v.get<uint64_t>();
            return "";
        }
        case InputEvent::Kind::Lifecycle: {
            if (std::string err = readName(o, key, e.name); !err.empty()) return err;
            if (e.name != "background" && e.name != "foreground" && e.name != "lowmemory")
                return "\"lifecycle\" is \"" + e.name + "\", not background, foreground or lowmemory";
            // An absent "why" is no error and leaves the event's field as it was.
            if (auto it = o.find("why"); it != o.end()) {
                if (!it->is_string() || it->get_ref<const std::string&>().size() > kMaxWhy)
                    return "\"why\" must be a text of at most 200 characters";
                e.why = it->get<std::string>();
            }
            return "";
        }
        case InputEvent::Kind::Autopilot:
            if (std::string err = readName(o, key, e.name); !err.empty()) return err;
            if (e.name != "truck" && e.name != "walker")
                return "\"autopilot\" is \"" + e.name + "\", not truck or walker";
            return "";
    }
    return "unknown kind";
}

}  // namespace

InputEvent InputEvent::key(const std::string& name, bool down) {
    InputEvent e;
    e.kind = Kind::Key;
    e.name = name;
    e.down = down;
    return e;
}

InputEvent InputEvent::padButton(const std::string& name, bool down) {
    // A button event uses the same fields as a key event. The kind is set after the call because
    // key() sets its own.
    InputEvent e = key(name, down);
    e.kind = Kind::PadButton;
    return e;
}

InputEvent InputEvent::axis(const std::string& name, float value) {
    InputEvent e;
    e.kind = Kind::Axis;
    e.name = name;
    e.value = value;
    return e;
}

// The kind should be Touch or UiPointer, the two that toJson() writes with a phase and a position;
// with another kind those fields would not reach the JSON.
InputEvent InputEvent::pointer(Kind kind, int id, Phase phase, glm::vec2 at) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.phase = phase;
    e.at = at;
    return e;
}

InputEvent InputEvent::only(Kind kind) {
    InputEvent e;
    e.kind = kind;
    return e;
}

InputEvent InputEvent::named(Kind kind, const std::string& name) {
    InputEvent e;
    e.kind = kind;
    e.name = name;
    return e;
}

InputEvent InputEvent::hold(const std::string& control, bool down) {
    InputEvent e = key(control, down);
    e.kind = Kind::Hold;
    return e;
}

InputEvent InputEvent::screen(int width, int height) {
    InputEvent e;
    e.kind = Kind::Screen;
    e.width = width;
    e.height = height;
    return e;
}

InputEvent InputEvent::safeInsets(float left, float top, float right, float bottom) {
    InputEvent e;
    e.kind = Kind::Insets;
    // Left, top, right, bottom is also the order of the JSON array and of the side names in
    // readFields(), so the three must change together.
    e.insets[0] = left, e.insets[1] = top, e.insets[2] = right, e.insets[3] = bottom;
    return e;
}

InputEvent InputEvent::load(int buildIndex) {
    InputEvent e;
    e.kind = Kind::Load;
    // The build index travels in id, the field that holds the pointer number in pointer events,
    // and readFields() puts it back there.
    e.id = buildIndex;
    return e;
}

InputEvent InputEvent::seeded(uint64_t seed) {
    InputEvent e;
    e.kind = Kind::Seed;
    e.seed = seed;
    return e;
}

InputEvent InputEvent::lifecycle(const std::string& what, const std::string& why) {
    InputEvent e = named(Kind::Lifecycle, what);
    // readFields() refuses a longer text, so the cut is made before the event can be written.
    e.why = why.substr(0, kMaxWhy);
    return e;
}

json InputEvent::toJson() const {
    const char* key = keyOf(kind);
    switch (kind) {
        case Kind::Key:
        case Kind::PadButton:
        case Kind::Hold:
            // The JSON library turns nested braces into an object when each inner list is a pair
            // that starts with a string, so this gives {"key": "w", "down": true}.
            return {{key, name}, {"down", down}};
        case Kind::Axis:
            return {{key, name}, {"value", value}};
        case Kind::Touch:
        case Kind::UiPointer:
            return {{key, id}, {"phase", phaseName(phase)}, {"x", at.x}, {"y", at.y}};
        case Kind::ReleaseAll:
        case Kind::UiReleaseAll:
            return {{key, true}};
        case Kind::ScreenAction:
        case Kind::Autopilot:
            return {{key, name}};
        case Kind::Screen:
            // The inner braces start with a number, so they become an array: {"screen": [1280,
            // 720]}.
            return {{key, {width, height}}};
        case Kind::Insets:
            return {{key, {insets[0], insets[1], insets[2], insets[3]}}};
        case Kind::Load:
            return {{key, id}};
        case Kind::Seed:
            return {{key, seed}};
        case Kind::Lifecycle:
            return {{key, name}, {"why", why}};
    }
    return json::object();
}

bool InputEvent::isKindKey(const std::string& key) {
    for (const KindKey& k : kKindKeys)
        if (key == k.key) return true;
    return false;
}

std::string InputEvent::fromJson(const json& o, InputEvent& out, const std::string& ignore) {
    if (!o.is_object()) return "an event must be a JSON object";
    const KindKey* found = nullptr;
    // The search goes on after a hit so that a second event key is noticed: an object with both
    // "key" and "pad" is refused instead of one of them being dropped.
    for (const KindKey& k : kKindKeys)
        if (o.contains(k.key)) {
            if (found)
                return "one line holds two events (\"" + std::string(found->key) + "\" and \"" + k.key +
                       "\")";
            found = &k;
        }
    if (!found) return "no event (key, pad, axis, touch, ui, action, hold, screen, insets, load, seed, ...)";
    const std::vector<const char*> others = otherKeys(found->kind);
    // An unknown key is an error, so a misspelt "dwon" is reported by name instead of being passed
    // over. The name is cut to 64 bytes in the message because it may be of any length.
    for (const auto& [key, value] : o.items()) {
        // The key named by ignore may stand beside the event without being checked, which lets the
        // caller keep a field of its own in the same object.
        if (key == found->key || key == ignore) continue;
        bool known = false;
        for (const char* k : others) known = known || key == k;
        if (!known)
            return "\"" + key.substr(0, kMaxName) + "\" does not belong to a \"" + found->key + "\" event";
    }
    // Filled apart from out, so a refused object leaves the caller's event unchanged.
    InputEvent e;
    e.kind = found->kind;
    if (std::string err = readFields(o, found->kind, e); !err.empty()) return err;
    out = std::move(e);
    return "";
}

bool InputEvent::operator==(const InputEvent& o) const {
    // Fields that the kind does not use are compared too, so a leftover value in one of them makes
    // two events differ. The insets are compared as bytes, under which 0.0 and -0.0 are not equal.
    return kind == o.kind && name == o.name && why == o.why && down == o.down && phase == o.phase &&
           id == o.id && at == o.at && value == o.value && width == o.width && height == o.height &&
           std::memcmp(insets, o.insets, sizeof insets) == 0 && seed == o.seed;
}

}  // namespace binrun
