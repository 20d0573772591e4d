#pragma once
// InputEvent: one thing from outside the game that changes what it does — a key, a gamepad button or
// axis, a finger on the screen or on a UI button, an on-screen control held, the screen's size, a scene
// requested or the random generator seeded by whoever runs the game, the phone sending the game to the
// background, the autopilot taking the wheel. Every such event enters through Input (see
// Input::heard), which is where a replay records them; a replay file stores each one as a JSON object
// (docs/replays.md):
//
//   {"key": "up", "down": true}            {"pad": "a", "down": false}      {"axis": "leftx", "value": -0.5}
//   {"touch": 3, "phase": "down", "x": 640, "y": 360}    (the Input's pointer 3)
//   {"ui": 1001, "phase": "up", "x": 640, "y": 360}      (the UI's pointer: buttons, hold buttons)
//   {"releaseAll": true}   {"uiReleaseAll": true}        {"action": "PickUp"}   {"hold": "Brake", "down":
//   true}
//   {"screen": [1280, 720]}   {"insets": [0, 0, 0, 0]}   {"load": 3}   {"seed": 7}
//   {"lifecycle": "background", "why": "minimised"}      {"autopilot": "truck"}

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

namespace binrun {

struct InputEvent {
    enum class Kind {
        Key,           // name, down
        ReleaseAll,    // every key, button, axis and pointer of the Input let go (focus lost)
        PadButton,     // name, down
        Axis,          // name, value
        Touch,         // the Input's pointer: id, phase, at
        UiPointer,     // the UI's pointer: id, phase, at
        UiReleaseAll,  // every UI pointer let go without a click
        ScreenAction,  // name: an on-screen button standing for an action went down
        Hold,          // name (an OnScreenControl's control), down
        Screen,        // width, height in pixels
        Insets,        // insets: left, top, right, bottom in pixels
        Load,          // id: the build index requested
        Seed,          // seed of the game's random generator
        Lifecycle,     // name: "background", "foreground" or "lowmemory"; why
        Autopilot,     // name: "truck" or "walker" (the autopilot put on the player's truck or walker)
    };
    enum class Phase { Down, Move, Up };

    Kind kind = Kind::Key;
    std::string name;
    std::string why;
    bool down = false;
    Phase phase = Phase::Down;
    int id = 0;
    glm::vec2 at{0.0f};
    float value = 0.0f;
    int width = 0, height = 0;
    float insets[4] = {0, 0, 0, 0};
    uint64_t seed = 0;

    static InputEvent key(const std::string& name, bool down);
    static InputEvent padButton(const std::string& name, bool down);
    static InputEvent axis(const std::string& name, float value);
    static InputEvent pointer(Kind kind, int id, Phase phase, glm::vec2 at);  // Touch or UiPointer
    static InputEvent only(Kind kind);                                        // ReleaseAll, UiReleaseAll
    static InputEvent named(Kind kind, const std::string& name);              // ScreenAction, Autopilot
    static InputEvent hold(const std::string& control, bool down);
    static InputEvent screen(int width, int height);
    static InputEvent safeInsets(float left, float top, float right, float bottom);
    static InputEvent load(int buildIndex);
    static InputEvent seeded(uint64_t seed);
    static InputEvent lifecycle(const std::string& what, const std::string& why);

    // The event's fields as JSON (see above); a replay adds "frame".
    nlohmann::json toJson() const;
    // Reads an event from an object that holds exactly one of the kinds' keys; `ignore` names a key that
    // belongs to the caller ("frame"). Every other key must belong to the kind. "" or what is wrong,
    // naming the field: `"key": "Up" is not a key name`.
    static std::string fromJson(const nlohmann::json& object, InputEvent& out, const std::string& ignore);
    // Whether `key` is the key that says an object holds an event of some kind.
    static bool isKindKey(const std::string& key);

    bool operator==(const InputEvent& other) const;
};

}  // namespace binrun
