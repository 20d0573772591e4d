/*
 * Turns key, pointer, gamepad and on-screen events into held state plus edges that the game can
 * poll. Calls that bring in an event pass it to hear() before they change any state. Key, button
 * and action presses are kept twice: per frame, until endFrame() clears them, and per physics
 * step, gathered in the sinceStep sets until beginStep() hands them over. The static name checks
 * decide which key, button and axis names an event read from JSON may carry.
 */
#include "platform/input/input.h"
#include <cctype>

#include <algorithm>
#include <array>

namespace binrun {

namespace {
constexpr std::array<std::string_view, 6> kAxes = {"leftx",  "lefty",       "rightx",
                                                   "righty", "lefttrigger", "righttrigger"};
constexpr std::array<std::string_view, 15> kButtons = {"a",
                                                       "b",
                                                       "x",
                                                       "y",
                                                       "back",
                                                       "guide",
                                                       "start",
                                                       "leftstick",
                                                       "rightstick",
                                                       "leftshoulder",
                                                       "rightshoulder",
                                                       "dpup",
                                                       "dpdown",
                                                       "dpleft",
                                                       "dpright"};
}  // namespace

// The listener is told before the guard raises the depth. At a depth of 1 or more, the caller
// still applies its change but nothing is reported. The returned guard has to live in a named
// local for the whole call, or the depth drops back at once and events that follow from this one
// would be reported as well.
Input::Hearing Input::hear(const InputEvent& event) {
    if (listener_ && hearingDepth_ == 0) listener_->heard(event);
    return Hearing(*this);
}

void Input::press(const std::string& key) {
    const Hearing heard = hear(InputEvent::key(key, true));
    // A key already held, such as one sent again by keyboard repeat, gives no new edge because
    // insert() reports false. The press also goes to sinceStepKeys_, which endFrame() does not
    // clear, so a frame without a physics step does not lose it.
    if (held_.insert(key).second) {
        pressed_.insert(key);
        sinceStepKeys_.insert(key);
    }
}

void Input::pressAction(const std::string& action) {
    const Hearing heard = hear(InputEvent::named(InputEvent::Kind::ScreenAction, action));
    actionsPressed_.insert(action);
    sinceStepActions_.insert(action);
}

void Input::beginStep() {
    // The swap hands over what was gathered, and the clears below empty the older names that came
    // back in exchange. With two steps in one frame, a tap on "r" shows in the first and not in
    // the second.
    stepKeys_.swap(sinceStepKeys_);
    stepButtons_.swap(sinceStepButtons_);
    stepActions_.swap(sinceStepActions_);
    sinceStepKeys_.clear();
    sinceStepButtons_.clear();
    sinceStepActions_.clear();
}

void Input::release(const std::string& key) {
    const Hearing heard = hear(InputEvent::key(key, false));
    // A key that was not held gets no release edge. The press edge is left alone, so a key pressed
    // and released within one frame shows both.
    if (held_.erase(key)) released_.insert(key);
}

void Input::releaseAll() {
    const Hearing heard = hear(InputEvent::only(InputEvent::Kind::ReleaseAll));
    // The release edges are copied from held_ before it is emptied, otherwise the game would miss
    // them.
    for (const auto& k : held_) released_.insert(k);
    held_.clear();
    for (const auto& b : buttonsHeld_) buttonsReleased_.insert(b);
    buttonsHeld_.clear();
    for (PointerPoint& p : pointers_)
        if (p.down) {
            p.down = false;
            p.released = true;
        }
    // An axis without an entry reads as 0, so clearing the map centres them all.
    axes_.clear();
}

// The result points into pointers_, so it must not be kept past the next pointerDown() or
// endFrame(), which may move or drop the points.
const PointerPoint* Input::pointer(int id) const {
    for (const PointerPoint& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

void Input::pointerDown(int id, glm::vec2 position) {
    const Hearing heard =
        hear(InputEvent::pointer(InputEvent::Kind::Touch, id, InputEvent::Phase::Down, position));
    for (PointerPoint& p : pointers_)
        if (p.id == id) {
            p.position = position;
            // A second down for a point still down moves it without a new pressed edge.
            if (!p.down) p.pressed = true;
            p.down = true;
            return;
        }
    pointers_.push_back(PointerPoint{id, position, true, true, false});
}

void Input::pointerMove(int id, glm::vec2 position) {
    // The mouse moving with no button down changes nothing: not an event worth a replay's line.
    if (!pointer(id)) return;
    const Hearing heard =
        hear(InputEvent::pointer(InputEvent::Kind::Touch, id, InputEvent::Phase::Move, position));
    for (PointerPoint& p : pointers_)
        if (p.id == id) p.position = position;
}

void Input::pointerUp(int id, glm::vec2 position) {
    const Hearing heard =
        hear(InputEvent::pointer(InputEvent::Kind::Touch, id, InputEvent::Phase::Up, position));
    // A point that is unknown or already up, as after releaseAll(), is left as it is and gets no
    // second release edge.
    for (PointerPoint& p : pointers_)
        if (p.id == id && p.down) {
            p.position = position;
            p.down = false;
            p.released = true;
        }
}

void Input::pressButton(const std::string& button) {
    const Hearing heard = hear(InputEvent::padButton(button, true));
    if (buttonsHeld_.insert(button).second) {
        buttonsPressed_.insert(button);
        sinceStepButtons_.insert(button);
    }
}

void Input::releaseButton(const std::string& button) {
    const Hearing heard = hear(InputEvent::padButton(button, false));
    if (buttonsHeld_.erase(button)) buttonsReleased_.insert(button);
}

bool Input::isGamepadAxis(std::string_view name) {
    return std::find(kAxes.begin(), kAxes.end(), name) != kAxes.end();
}

bool Input::isGamepadButton(std::string_view name) {
    return std::find(kButtons.begin(), kButtons.end(), name) != kButtons.end();
}

bool Input::isKeyName(std::string_view name) {
    // The keyboard's names as the desktop reports them, lower case: one character for a key that
    // types one (any layout), or one of the named keys.
    static constexpr std::array<std::string_view, 44> named = {
        "return",     "escape",    "backspace",  "tab",      "space",    "capslock",   "printscreen",
        "scrolllock", "pause",     "insert",     "home",     "pageup",   "delete",     "end",
        "pagedown",   "right",     "left",       "down",     "up",       "numlock",    "application",
        "menu",       "left ctrl", "left shift", "left alt", "left gui", "right ctrl", "right shift",
        "right alt",  "right gui", "keypad /",   "keypad *", "keypad -", "keypad +",   "keypad enter",
        "keypad .",   "keypad =",  "keypad ,",   "mute",     "volumeup", "volumedown", "ac back",
        "audioplay",  "help"};
    if (std::find(named.begin(), named.end(), name) != named.end()) return true;
    if (name.size() == 8 && name.substr(0, 7) == "keypad " && name[7] >= '0' && name[7] <= '9') return true;
    // Accepts f1 to f24: "f12" gives 1, then 12. A non-digit sets n to -99 and later digits keep
    // it negative, so "fx1" ends at -989 and fails the range, while "f05" fails on its leading
    // zero. A lone "f" goes on to the one-character test.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = 0;
        for (char c : name.substr(1))
            n = std::isdigit(static_cast<unsigned char>(c)) ? n * 10 + (c - '0') : -99;
        return n >= 1 && n <= 24 && name[1] != '0';
    }
    // One UTF-8 character, printable and not upper case (the desktop reports keys lower-cased).
    if (name.empty()) return false;
    const auto lead = static_cast<unsigned char>(name[0]);
    // The lead byte gives the length: 0xC3 means 2, so the bytes C3 A9 pass. A stray continuation
    // byte such as 0xA9 gives 0, which cannot equal the size of a non-empty name.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length != name.size()) return false;
    // The space character (0x20) is left out because that key goes by the name "space".
    if (length == 1) return lead > 0x20 && lead < 0x7F && !std::isupper(lead);
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) return false;
    return true;
}

void Input::setAxis(const std::string& axis, float value) {
    const Hearing heard = hear(InputEvent::axis(axis, value));
    const bool trigger = axis == "lefttrigger" || axis == "righttrigger";
    // A value of -0.2 becomes 0 on a trigger but stays -0.2 on a stick.
    axes_[axis] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

float Input::axis(std::string_view axis) const {
    auto it = axes_.find(axis);
    return it == axes_.end() ? 0.0f : it->second;
}

// Last frame's values count as well: an axis that has just returned to 0 keeps idle() false until
// endFrame() copies that 0 into previousAxes_.
bool Input::axesAtRest() const {
    for (const auto& [name, value] : axes_)
        if (value != 0.0f) return false;
    for (const auto& [name, value] : previousAxes_)
        if (value != 0.0f) return false;
    return true;
}

float Input::previousAxis(std::string_view axis) const {
    auto it = previousAxes_.find(axis);
    return it == previousAxes_.end() ? 0.0f : it->second;
}

// Held keys, held buttons and axis values carry over. The step sets are left alone because the
// next physics step may come frames later.
void Input::endFrame() {
    pressed_.clear();
    released_.clear();
    buttonsPressed_.clear();
    buttonsReleased_.clear();
    actionsPressed_.clear();
    std::erase_if(pointers_, [](const PointerPoint& p) { return !p.down; });
    for (PointerPoint& p : pointers_) p.pressed = false;
    previousAxes_ = axes_;
}

}  // namespace binrun
