/*
 * Turns the "display" JSON record into checked settings and back again. Reading edits a copy
 * through small helpers that return "" or a message; the first message stops the chain, and only a
 * faultless copy reaches the caller. The preset table serves both directions: reading applies a
 * preset before the values that override it, and writing compares against the same row to decide
 * what can be left out.
 */
#include "app/display_settings.h"

#include <initializer_list>
#include <sstream>

namespace binrun {
namespace {

using json = nlohmann::json;

// Draw distance has no column here, so changing the preset leaves it alone.
struct QualityPreset {
    const char* name;
    bool shadows;
    int shadowMapSize;
    float renderScale;
};
// On 2 cores of a software renderer (and a phone's GPU) the frame is paid per pixel and the shadows
// cost more than the rest of the world: "low" is the default, the one that keeps near 60 fps there;
// "high" is the full-size picture with the sharpest shadows.
constexpr QualityPreset kPresets[] = {
    {"low", false, 1024, 0.5f},
    {"medium", true, 1024, 0.75f},
    {"high", true, 2048, 1.0f},
};

// The pointer leads into the constant table, so it stays valid; null means no row has exactly this
// name ("Low" is not "low").
const QualityPreset* presetNamed(const std::string& name) {
    for (const QualityPreset& p : kPresets)
        if (name == p.name) return &p;
    return nullptr;
}

// The stream's default format drops trailing zeros, so bounds read as "0.25" or "8192" in
// messages.
std::string shortNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// `where` carries its own trailing dot: the key "shadow" under "display.quality." is reported as
// "display.quality.shadow". Callers check first that the value is an object.
std::string onlyKeys(const json& object, std::initializer_list<const char*> known, const std::string& where) {
    for (const auto& [key, value] : object.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) return "unknown setting \"" + where + key + "\"";
    }
    return "";
}

// A missing key is no fault and leaves `out` as it was; 0 and 1 are refused, since only JSON
// booleans pass.
std::string flag(const json& object, const char* key, bool& out, const std::string& where) {
    if (!object.contains(key)) return "";
    if (!object[key].is_boolean()) return "\"" + where + key + "\" must be true or false";
    out = object[key].get<bool>();
    return "";
}

// The type of `out` picks the rule: an int field refuses 2048.0, because JSON holds that as a
// float, while a float field takes a plain 1. Both bounds are inclusive, and the range is checked
// as a double before the conversion, so a huge number is refused rather than squeezed into T.
template <class T>
std::string number(const json& object, const char* key, T& out, double low, double high,
                   const std::string& where) {
    if (!object.contains(key)) return "";
    const json& v = object[key];
    constexpr bool whole = std::is_integral_v<T>;
    if (!v.is_number() || (whole && !v.is_number_integer()) || v.get<double>() < low ||
        v.get<double>() > high)
        return "\"" + where + key + "\" must be " + (whole ? "a whole number" : "a number") + " from " +
               shortNumber(low) + " to " + shortNumber(high);
    out = v.get<T>();
    return "";
}

// Only the shape is checked, a non-empty string; a name that matches no real key still passes
// here.
std::string keyName(const json& object, const char* key, std::string& out, const std::string& where) {
    if (!object.contains(key)) return "";
    if (!object[key].is_string() || object[key].get<std::string>().empty())
        return "\"" + where + key + "\" must be a key name such as \"f11\"";
    out = object[key].get<std::string>();
    return "";
}

}  // namespace

std::string DisplaySettings::read(const json& d, DisplaySettings& out) {
    if (!d.is_object()) return "\"display\" must be an object of display settings";
    // Starting from the caller's values is what lets left-out keys keep them.
    DisplaySettings s = out;
    std::string fault = onlyKeys(d, {"resolution", "fullscreen", "vsync", "quality", "keys"}, "display.");
    if (fault.empty() && d.contains("resolution")) {
        const json& r = d["resolution"];
        // The size test comes before the elements are touched, and the range is compared as long
        // long: 4294967616 cut down to a 32-bit int would become 320 and pass.
        if (r.is_array() && r.size() == 2 && r[0].is_number_integer() && r[1].is_number_integer() &&
            r[0].get<long long>() >= 320 && r[1].get<long long>() >= 240 && r[0].get<long long>() <= 16384 &&
            r[1].get<long long>() <= 16384) {
            s.width = r[0].get<int>();
            s.height = r[1].get<int>();
        } else {
            fault = "\"display.resolution\" must be [width, height], at least [320, 240]";
        }
    }
    if (fault.empty()) fault = flag(d, "fullscreen", s.fullscreen, "display.");
    if (fault.empty()) fault = flag(d, "vsync", s.vsync, "display.");
    if (fault.empty() && d.contains("quality")) {
        const json& q = d["quality"];
        const std::string where = "display.quality.";
        if (!q.is_object()) fault = "\"display.quality\" must be an object";
        if (fault.empty())
            fault = onlyKeys(q, {"preset", "shadows", "shadowMapSize", "renderScale", "drawDistance"}, where);
        // This condition also does the work: usePreset overwrites three fields, so it must run
        // before the single values are read. With "high" and "shadows": false the result is a 2048
        // map at scale 1.0 without shadows; in the other order the preset would switch them on
        // again.
        if (fault.empty() && q.contains("preset") &&
            !(q["preset"].is_string() && s.usePreset(q["preset"].get<std::string>())))
            fault = "\"display.quality.preset\" must be \"low\", \"medium\" or \"high\"";
        if (fault.empty()) fault = flag(q, "shadows", s.shadows, where);
        if (fault.empty()) fault = number(q, "shadowMapSize", s.shadowMapSize, 256, 8192, where);
        if (fault.empty()) fault = number(q, "renderScale", s.renderScale, 0.25, 1, where);
        if (fault.empty()) fault = number(q, "drawDistance", s.drawDistance, 50, 5000, where);
    }
    if (fault.empty() && d.contains("keys")) {
        const json& k = d["keys"];
        const std::string where = "display.keys.";
        if (!k.is_object()) fault = "\"display.keys\" must be an object";
        if (fault.empty()) fault = onlyKeys(k, {"fullscreen", "debugView", "screenshot"}, where);
        if (fault.empty()) fault = keyName(k, "fullscreen", s.fullscreenKey, where);
        if (fault.empty()) fault = keyName(k, "debugView", s.debugViewKey, where);
        if (fault.empty()) fault = keyName(k, "screenshot", s.screenshotKey, where);
    }
    // All or nothing: a fault in the last key also discards the good values read before it.
    if (fault.empty()) out = s;
    return fault;
}

// The lookup comes before any assignment, so an unknown name changes no field.
bool DisplaySettings::usePreset(const std::string& name) {
    const QualityPreset* p = presetNamed(name);
    if (!p) return false;
    preset = p->name;
    shadows = p->shadows;
    shadowMapSize = p->shadowMapSize;
    renderScale = p->renderScale;
    return true;
}

json DisplaySettings::toJson() const {
    // The draw distance is written every time, as no preset could supply it on the next read.
    json quality = {{"preset", preset}, {"drawDistance", drawDistance}};
    // Only the choices that differ from the preset's are written, so changing the preset in the file
    // changes the picture.
    const QualityPreset* p = presetNamed(preset);
    // With no matching row there is nothing to compare with, so all three values are written. For
    // "low" with shadows turned on, only "shadows": true is added. Exact float comparison works
    // because 0.5, 0.75 and 1.0 have exact binary forms.
    if (!p || shadows != p->shadows) quality["shadows"] = shadows;
    if (!p || shadowMapSize != p->shadowMapSize) quality["shadowMapSize"] = shadowMapSize;
    if (!p || renderScale != p->renderScale) quality["renderScale"] = renderScale;
    // The inner {width, height} becomes a JSON array, since its elements are not pairs that begin
    // with a string.
    return {{"resolution", {width, height}},
            {"fullscreen", fullscreen},
            {"vsync", vsync},
            {"quality", quality},
            {"keys",
             {{"fullscreen", fullscreenKey}, {"debugView", debugViewKey}, {"screenshot", screenshotKey}}}};
}

void DisplaySettings::applyTo(RenderSettings& render) const {
    render.shadows = shadows;
    render.shadowMapSize = shadowMapSize;
    render.drawDistance = drawDistance;
    render.renderScale = renderScale;
}

}  // namespace binrun
