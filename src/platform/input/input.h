#pragma once
// Keyboard state as the game reads it: held, pressed this frame, released this frame.
// Keys are named as the game knows them: "escape" (also the phone's back key), "r", "c", "space",
// "up", "down", "left", "right", "w", "a", "s", "d", "f3", "f11", "f12", "return", ...
// The backend (or the console's `key` command) feeds it; the engine clears the edges after each frame.

#include <set>
#include <string>
#include <string_view>

namespace binrun {

class Input {
  public:
    void press(const std::string& key);
    void release(const std::string& key);
    void releaseAll();

    bool getKey(std::string_view key) const { return held_.count(std::string(key)) > 0; }
    bool getKeyDown(std::string_view key) const { return pressed_.count(std::string(key)) > 0; }
    bool getKeyUp(std::string_view key) const { return released_.count(std::string(key)) > 0; }
    const std::set<std::string>& held() const { return held_; }

    // Called by the engine after each frame: a press or release is seen for exactly one frame.
    void endFrame();

  private:
    std::set<std::string> held_, pressed_, released_;
};

}  // namespace binrun
