#include "platform/input/input.h"

namespace binrun {

void Input::press(const std::string& key) {
    if (held_.insert(key).second) pressed_.insert(key);
}

void Input::release(const std::string& key) {
    if (held_.erase(key)) released_.insert(key);
}

void Input::releaseAll() {
    for (const auto& k : held_) released_.insert(k);
    held_.clear();
}

void Input::endFrame() {
    pressed_.clear();
    released_.clear();
}

}  // namespace binrun
