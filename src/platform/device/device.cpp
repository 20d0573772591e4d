/*
 * Maps platform values to names and back through one table, filters and records the web addresses
 * the game asks to open, and escapes text for use as a query value.
 */
#include "platform/device/device.h"

#include <algorithm>
#include <cctype>

namespace binrun {

namespace {
struct Named {
    RuntimePlatform p;
    const char* name;
};
constexpr Named kPlatforms[] = {
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::OSXEditor, "OSXEditor"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

const char* platformName(RuntimePlatform p) {
    for (const auto& n : kPlatforms)
        if (n.p == p) return n.name;
    return "LinuxPlayer";
}

bool platformFromName(const std::string& name, RuntimePlatform& out) {
    const std::string l = lower(name);
    // Both sides are lower-cased, and "iphone" is taken as a short form of IPhonePlayer; out stays
    // unchanged when nothing matches.
    for (const auto& n : kPlatforms)
        if (lower(n.name) == l || (l == "iphone" && n.p == RuntimePlatform::IPhonePlayer)) {
            out = n.p;
            return true;
        }
    return false;
}

bool Device::openURL(const std::string& url) {
    // rfind from position 0 tests just the start of the string, with exact case; a refused address
    // is neither recorded nor opened.
    if (url.rfind("https://", 0) != 0) {
        if (log) log("refused to open a web address that is not https: " + url);
        return false;
    }
    openedUrls_.push_back(url);
    if (log) log("open URL: " + url);
    if (urlOpener) urlOpener(url);
    return true;
}

std::string percentEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are unsigned so that the shift gives an index of 0 to 15: a space (0x20) becomes
    // %20 and a slash (0x2F) becomes %2F.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace binrun
