#pragma once
// What the player is doing with the keyboard, the screen and a gamepad, as the game reads it.
//
// Keys are named as the game knows them: "escape" (also the phone's back key), "r", "c", "space",
// "up", "down", "left", "right", "w", "a", "s", "d", "k", "f3", "f11", "f12", "return", ...
// Pointer and touch points carry an id (0 is the mouse), a position in screen pixels and their edges.
// Gamepad buttons and axes use SDL's game controller names: buttons "a", "b", "x", "y", "back",
// "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown",
// "dpleft", "dpright"; axes "leftx", "lefty", "rightx", "righty" (-1..1, +y is down, as SDL gives them)
// and "lefttrigger", "righttrigger" (0..1).
// The backend (or the console's `key`, `pad`, `axis` and `touch` commands) feeds it; the engine clears
// the edges after each frame, so a press or release is seen for exactly one frame. Named actions
// ("Throttle", "PickUp", ...) are read through `map()` (see input_map.h).

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input/input_event.h"
#include "platform/input/input_map.h"

namespace binrun {

/// Hears what enters the game from outside, frame by frame (a replay's recorder).
class InputListener {
  public:
    virtual ~InputListener() = default;
    virtual void heard(const InputEvent& event) = 0;        ///< between frames
    virtual void frameBegins(double realDeltaSeconds) = 0;  ///< as the engine's frame starts
    virtual void frameEnded() = 0;                          ///< after the frame's last pass
};

/// One finger on the screen, or the mouse (id 0) while its button is down.
struct PointerPoint {
    int id = 0;
    glm::vec2 position{0.0f};
    bool down = false;      ///< touching (or the button is held)
    bool pressed = false;   ///< went down this frame
    bool released = false;  ///< went up this frame (the point is dropped at the end of the frame)
};

class Input {
  public:
    // Names asked for by string_view (from the bindings) without a string made for each question.
    using NameSet = std::set<std::string, std::less<>>;

    // --- keyboard
    void press(const std::string& key);
    void release(const std::string& key);
    void releaseAll();

    bool getKey(std::string_view key) const { return held_.contains(key); }
    bool getKeyDown(std::string_view key) const { return pressed_.contains(key); }
    bool getKeyUp(std::string_view key) const { return released_.contains(key); }
    const NameSet& held() const { return held_; }

    // --- pointer and touch
    void pointerDown(int id, glm::vec2 position);
    void pointerMove(int id, glm::vec2 position);
    void pointerUp(int id, glm::vec2 position);
    /// Every point that is down or went up this frame, by id.
    const std::vector<PointerPoint>& pointers() const { return pointers_; }
    const PointerPoint* pointer(int id) const;

    // --- gamepad
    void pressButton(const std::string& button);
    void releaseButton(const std::string& button);
    bool getButton(std::string_view button) const { return buttonsHeld_.contains(button); }
    bool getButtonDown(std::string_view button) const { return buttonsPressed_.contains(button); }
    bool getButtonUp(std::string_view button) const { return buttonsReleased_.contains(button); }
    /// Sets an axis; values are clamped to -1..1 (triggers to 0..1). It keeps its value until set again.
    void setAxis(const std::string& axis, float value);
    float axis(std::string_view axis) const;
    /// Whether `name` is one of SDL's game controller axis or button names.
    static bool isGamepadAxis(std::string_view name);
    static bool isGamepadButton(std::string_view name);
    static bool isKeyName(std::string_view name);  ///< "w", "space", "left shift", "f5", ...

    // --- on-screen buttons that stand for an action (the HUD's pick-up button)
    /// The action went down now, as if one of its sources had been pressed and let go.
    void pressAction(const std::string& action);
    bool actionPressedOnScreen(std::string_view action) const { return actionsPressed_.contains(action); }

    // --- presses by physics step, for fixed-step code (a frame may have no step, or several)
    /// Whether a key, button or on-screen action went down since the step before this one (not held:
    /// a tap within one frame counts). The engine calls beginStep() before each physics step.
    bool keyPressedInStep(std::string_view key) const { return stepKeys_.contains(key); }
    bool buttonPressedInStep(std::string_view button) const { return stepButtons_.contains(button); }
    bool actionPressedOnScreenInStep(std::string_view action) const { return stepActions_.contains(action); }
    void beginStep();
    /// Nothing held or pressed at all this frame: no key, button or on-screen action, every axis at 0
    /// (as in a headless autopilot run). Then no action is held or went down.
    bool idle() const {
        return held_.empty() && pressed_.empty() && buttonsHeld_.empty() && buttonsPressed_.empty() &&
               actionsPressed_.empty() && axesAtRest();
    }

    // --- named actions
    InputMap& map() { return map_; }
    const InputMap& map() const { return map_; }
    /// Shorthands for the map: held, went down this frame, and how far (0..1, analog for axes).
    bool action(std::string_view name) const { return map_.held(*this, name); }
    bool actionDown(std::string_view name) const { return map_.pressed(*this, name); }
    float actionValue(std::string_view name) const { return map_.value(*this, name); }
    /// The action went down since the last physics step (see keyPressedInStep).
    bool actionPressedInStep(std::string_view name) const { return map_.pressedInStep(*this, name); }

    // Called by the engine after each frame.
    void endFrame();

    // --- the one way in: every event from outside the game (input_event.h) is heard here, by the
    // Input's own calls above and by the UI's pointers, the on-screen controls, scene requests and
    // seeds from outside a frame, the app's lifecycle and the autopilot. An event made while another
    // is being heard (a click's event list pressing an on-screen action) or while the frame runs
    // follows from what was heard, so the listener is not told of it.
    class Hearing {
      public:
        explicit Hearing(Input& input) : input_(&input) { ++input.hearingDepth_; }
        Hearing(const Hearing&) = delete;
        Hearing& operator=(const Hearing&) = delete;
        ~Hearing() { --input_->hearingDepth_; }

      private:
        Input* input_;
    };
    /// Tells the listener of the event unless it follows from another; keep the guard for its extent.
    [[nodiscard]] Hearing hear(const InputEvent& event);
    /// While the guard lives nothing is told (the engine's frame; a replay feeding its events).
    [[nodiscard]] Hearing quiet() { return Hearing(*this); }
    void setListener(InputListener* listener) { listener_ = listener; }
    InputListener* listener() const { return listener_; }

  private:
    bool axesAtRest() const;

    InputListener* listener_ = nullptr;
    int hearingDepth_ = 0;

    NameSet held_, pressed_, released_;
    std::vector<PointerPoint> pointers_;
    NameSet buttonsHeld_, buttonsPressed_, buttonsReleased_;
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, float, std::less<>> previousAxes_;  // at the end of the last frame
    NameSet actionsPressed_;                                  // on screen, this frame
    // Went down since the last step began (gathering), and between the last two steps (this step's).
    NameSet sinceStepKeys_, sinceStepButtons_, sinceStepActions_;
    NameSet stepKeys_, stepButtons_, stepActions_;
    InputMap map_;

    friend class InputMap;
    float previousAxis(std::string_view axis) const;
};

}  // namespace binrun
