#pragma once
// Device services: which platform the game runs on, its package identifier, web addresses,
// vibration and quitting. Headless stand-ins record what was asked instead of doing it.

#include <functional>
#include <string>
#include <vector>

namespace binrun {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    WindowsEditor,
    OSXEditor,
    LinuxEditor,
    LinuxPlayer,
    WindowsPlayer,
    OSXPlayer
};

const char* platformName(RuntimePlatform p);
bool platformFromName(const std::string& name, RuntimePlatform& out);  // case-insensitive

class Device {
  public:
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string packageId = "org.binrun.game";
    std::string storeHost = "play.google.com";  // the store's web host (a setting)
    // The maker's ids on the store's developer page, per platform (settings).
    std::string developerIdAndroid = "Bin Run Games";
    std::string developerIdIOS = "Bin Run Games iOS";

    // Opens a web address. Only https addresses are ever handed to the opener; others are refused.
    // Without an opener (headless) the address is only recorded. Returns whether it was accepted.
    bool openURL(const std::string& url);
    std::function<void(const std::string&)> urlOpener;
    std::function<void(const std::string&)> log;  // where "open URL" lines go (the engine's log)
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // Shakes the phone once. Every call is counted; a window hands it to `vibrator` (a gamepad's rumble).
    void vibrate() {
        ++vibrations_;
        if (vibrator) vibrator();
    }
    std::function<void()> vibrator;
    int vibrations() const { return vibrations_; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

  private:
    std::vector<std::string> openedUrls_;
    int vibrations_ = 0;
    bool quitRequested_ = false;
};

// Percent-encodes a query value (RFC 3986 unreserved characters stay as they are).
std::string percentEncode(const std::string& value);

}  // namespace binrun
