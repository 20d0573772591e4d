#include "app/display_settings.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace binrun {
namespace {

using json = nlohmann::json;

// Reads one value into `out` when it is of the right kind and in range; otherwise notes the fault.
struct Reader {
    std::vector<std::string> faults;

    void flag(const json& object, const char* key, bool& out, const std::string& where) {
        if (!object.contains(key)) return;
        if (object[key].is_boolean())
            out = object[key].get<bool>();
        else
            faults.push_back(where + key + " should be true or false");
    }
    template <class T>
    void number(const json& object, const char* key, T& out, T low, T high, const std::string& where) {
        if (!object.contains(key)) return;
        const json& v = object[key];
        const bool integral = std::is_integral_v<T>;
        if (v.is_number() && (!integral || v.is_number_integer()) && v.get<double>() >= low &&
            v.get<double>() <= high)
            out = v.get<T>();
        else
            faults.push_back(where + key + " should be " + (integral ? "a whole number" : "a number") +
                             " from " + std::to_string(low) + " to " + std::to_string(high));
    }
    void keyName(const json& object, const char* key, std::string& out, const std::string& where) {
        if (!object.contains(key)) return;
        if (object[key].is_string() && !object[key].get<std::string>().empty())
            out = object[key].get<std::string>();
        else
            faults.push_back(where + key + " should be a key name such as \"f11\"");
    }
    void onlyKeys(const json& object, std::initializer_list<const char*> known, const std::string& where) {
        for (const auto& [key, value] : object.items()) {
            bool ok = false;
            for (const char* k : known) ok = ok || key == k;
            if (!ok) faults.push_back("unknown key \"" + where + key + "\"");
        }
    }
};

}  // namespace

DisplaySettings::Loaded DisplaySettings::parse(const std::string& text, const std::string& source) {
    Loaded out;
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        out.problem = source + ": not valid JSON (" + e.what() + "); using the default display settings";
        return out;
    }
    if (!root.is_object()) {
        out.problem = source + ": expected an object of settings; using the default display settings";
        return out;
    }
    DisplaySettings& s = out.settings;
    Reader r;
    r.onlyKeys(root, {"resolution", "fullscreen", "vsync", "quality", "keys"}, "");
    if (root.contains("resolution")) {
        const json& res = root["resolution"];
        if (res.is_array() && res.size() == 2 && res[0].is_number_integer() && res[1].is_number_integer() &&
            res[0].get<int>() >= 320 && res[1].get<int>() >= 240 && res[0].get<int>() <= 16384 &&
            res[1].get<int>() <= 16384) {
            s.width = res[0].get<int>();
            s.height = res[1].get<int>();
        } else {
            r.faults.push_back("resolution should be [width, height] in pixels, at least [320, 240]");
        }
    }
    r.flag(root, "fullscreen", s.fullscreen, "");
    r.flag(root, "vsync", s.vsync, "");
    if (root.contains("quality")) {
        if (const json& q = root["quality"]; q.is_object()) {
            r.onlyKeys(q, {"shadows", "shadowMapSize", "drawDistance"}, "quality.");
            r.flag(q, "shadows", s.shadows, "quality.");
            r.number(q, "shadowMapSize", s.shadowMapSize, 256, 8192, "quality.");
            r.number(q, "drawDistance", s.drawDistance, 50.0f, 5000.0f, "quality.");
        } else {
            r.faults.push_back("quality should be an object");
        }
    }
    if (root.contains("keys")) {
        if (const json& k = root["keys"]; k.is_object()) {
            r.onlyKeys(k, {"fullscreen", "debugView", "screenshot"}, "keys.");
            r.keyName(k, "fullscreen", s.fullscreenKey, "keys.");
            r.keyName(k, "debugView", s.debugViewKey, "keys.");
            r.keyName(k, "screenshot", s.screenshotKey, "keys.");
        } else {
            r.faults.push_back("keys should be an object");
        }
    }
    if (!r.faults.empty()) {
        out.problem = source + ": ";
        for (size_t i = 0; i < r.faults.size(); ++i) out.problem += (i ? "; " : "") + r.faults[i];
        out.problem += " (those take their defaults; the file is left as it is)";
    }
    return out;
}

DisplaySettings::Loaded DisplaySettings::loadOrCreate(const std::string& dataDir) {
    const std::string path = dataDir + "/" + fileName;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Loaded out;
        // Written beside the other files; a failure to write only costs the chance to edit it.
        const std::string tmp = path + ".tmp";
        {
            std::ofstream f(tmp);
            f << out.settings.toJson().dump(2) << "\n";
            if (!f) {
                out.problem = "cannot write the default display settings to " + path;
                return out;
            }
        }
        std::filesystem::rename(tmp, path, ec);
        if (ec) out.problem = "cannot write the default display settings to " + path + ": " + ec.message();
        return out;
    }
    std::ifstream in(path);
    if (!in) {
        Loaded out;
        out.problem = path + ": cannot be read; using the default display settings";
        return out;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

nlohmann::json DisplaySettings::toJson() const {
    return {
        {"resolution", {width, height}},
        {"fullscreen", fullscreen},
        {"vsync", vsync},
        {"quality", {{"shadows", shadows}, {"shadowMapSize", shadowMapSize}, {"drawDistance", drawDistance}}},
        {"keys",
         {{"fullscreen", fullscreenKey}, {"debugView", debugViewKey}, {"screenshot", screenshotKey}}}};
}

void DisplaySettings::applyTo(RenderSettings& render) const {
    render.shadows = shadows;
    render.shadowMapSize = shadowMapSize;
    render.drawDistance = drawDistance;
}

}  // namespace binrun
