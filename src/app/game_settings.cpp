/*
 * Loads the settings file, creating it with defaults when absent, and checks it strictly before
 * any value is used. The result is either the whole file's settings or the whole set of defaults
 * with a problem text, never a mixture. One table of names and member pointers drives both parsing
 * and writing of the string settings, while the display record is handed to its own reader and
 * writer.
 */
#include "app/game_settings.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "platform/core/atomic_file.h"
#include "platform/core/json_text.h"

namespace binrun {

namespace fs = std::filesystem;

namespace {
// Ends the messages about a file that exists but can't be used; a failed first write has its own
// wording.
const char* const kUsing = "; using the built-in settings, the file is left as it is";

// A new string setting needs a row in the table below, and a value in defaults().
struct Key {
    const char* name;
    std::string GameSettings::*member;
};
const Key kKeys[] = {{"storeHost", &GameSettings::storeHost},
                     {"developerIdAndroid", &GameSettings::developerIdAndroid},
                     {"developerIdIOS", &GameSettings::developerIdIOS},
                     {"packageId", &GameSettings::packageId}};
}  // namespace

// The values are matched by position, so their order must follow the struct's fields; two swapped
// strings would still compile.
GameSettings GameSettings::defaults() {
    const Device d;
    return {d.storeHost, d.developerIdAndroid, d.developerIdIOS, d.packageId, DisplaySettings{}};
}

// Letters, digits and inner hyphens in dot-separated labels pass; a scheme, port or path is
// refused by its ':' or '/'.
bool GameSettings::isPlainHostName(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    size_t labelStart = 0;
    // Runs one step past the end so that the last label is checked like the others. In "a..b" the
    // second dot finds a label of length 0 and fails; a trailing dot fails the same way.
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            const size_t len = i - labelStart;
            // The length is tested first, which keeps host[i - 1] from being read at i = 0.
            if (len == 0 || len > 63 || host[labelStart] == '-' || host[i - 1] == '-') return false;
            labelStart = i + 1;
            continue;
        }
        // isalnum is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes.
        const unsigned char c = static_cast<unsigned char>(host[i]);
        if (!std::isalnum(c) && c != '-') return false;
    }
    return true;
}

// `out` holds the defaults until the last step, so every early return hands those back.
GameSettings::Loaded GameSettings::parse(const std::string& text, const std::string& source) {
    Loaded out{defaults(), ""};
    nlohmann::json doc;
    if (std::string err = JsonText::parse(source, text, doc); !err.empty()) {
        out.problem = err + kUsing;
        return out;
    }
    if (!doc.is_object()) {
        out.problem = source + ": expected an object of settings {\"storeHost\": ...}" + kUsing;
        return out;
    }
    // Keys missing from the file keep these defaults.
    GameSettings read = defaults();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "display") {
            if (std::string fault = DisplaySettings::read(it.value(), read.display); !fault.empty()) {
                out.problem = source + ": " + fault + kUsing;
                return out;
            }
            continue;
        }
        const Key* key = nullptr;
        for (const Key& k : kKeys)
            if (it.key() == k.name) key = &k;
        if (!key) {
            out.problem = source + ": unknown setting \"" + it.key() + "\"" + kUsing;
            return out;
        }
        if (!it.value().is_string() || it.value().get<std::string>().empty()) {
            out.problem = source + ": \"" + it.key() + "\" must be a non-empty string" + kUsing;
            return out;
        }
        read.*(key->member) = it.value().get<std::string>();
    }
    // Checked after the loop, on the final value, whether it came from the file or the defaults.
    if (!isPlainHostName(read.storeHost)) {
        out.problem = source + ": \"storeHost\" must be a plain host name such as play.google.com, not \"" +
                      read.storeHost + "\"" + kUsing;
        return out;
    }
    out.settings = read;
    return out;
}

GameSettings::Loaded GameSettings::loadOrCreate(const std::string& dataDir) {
    const fs::path path = fs::path(dataDir) / fileName;
    std::error_code ec;
    // If the existence check itself fails, nothing is written and the read below is tried instead.
    if (!fs::exists(path, ec) && !ec) {
        Loaded out{defaults(), ""};
        // A killed start never leaves half a file.
        if (!writeFileAtomically(path.string(), out.settings.toJson().dump(2) + "\n").empty())
            out.problem = path.string() + ": cannot write the default settings; using them for this run";
        return out;
    }
    std::ifstream in;
    // Opening a folder as a stream can succeed on some systems and then yield no text, so it is
    // ruled out first.
    const bool isFolder = fs::is_directory(path, ec);
    if (!isFolder) in.open(path, std::ios::binary);
    if (isFolder || !in.is_open()) {
        Loaded out{defaults(), ""};
        out.problem = path.string() + ": cannot read the settings file" + kUsing;
        return out;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path.string());
}

nlohmann::json GameSettings::toJson() const {
    nlohmann::json j = nlohmann::json::object();
    for (const Key& k : kKeys) j[k.name] = this->*(k.member);
    j["display"] = display.toJson();
    return j;
}

// Only the four strings go to the device; the display settings are not applied here.
void GameSettings::applyTo(Device& device) const {
    device.storeHost = storeHost;
    device.developerIdAndroid = developerIdAndroid;
    device.developerIdIOS = developerIdIOS;
    device.packageId = packageId;
}

}  // namespace binrun
