#pragma once
// StateHash: one number for where the game stands, taken once a second of game time by a replay's
// recorder and by its player, so that a replay can say where it first went another way.
//
// What goes in, in this order (FNV-1a, 64 bits, over fixed-width little-endian integers; every float
// is quantised first, so the hash speaks of what a player could see and never of a float's last bit
// pattern such as -0 against +0; a non-finite value counts as one fixed number):
//   - the clock: frames run, physics steps run, game time (microseconds), the time scale (1e-9);
//   - the active scene's build index and whether a scene load is waiting;
//   - the random generator's state (Random::stateDigest);
//   - the progress record: every key and value (cash, levels, shop items, best scores, runs);
//   - the level run: the countdown (milliseconds) and its whole seconds, whether the run is over;
//   - the garbage run: whether there is one, its score, game type, target state and the drawn bin;
//   - the truck (the object with the VehicleController): position (millimetres), rotation (quaternion,
//     1e-4), speed (0.01 km/h), whether it is held;
//   - the bike pursuit: bikes downed, and per bike still listed its position (mm), health (0.01), down;
//   - the walker (the CharacterWalker's object): position (mm), rotation (1e-4).
// Cosmetics (the camera, particles, the UI's tweens, sounds) stay out, so a replay still holds when
// how the game looks changes; anything they do to the game itself shows in the fields above.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace binrun {

class Engine;

struct StateDigest {
    uint64_t hash = 0;
    // A few of the fields, readable, for a message that says what differs (score, cash, countdown, truck).
    nlohmann::json shown;

    std::string hex() const;  // 16 lower-case hex digits
};

class StateHash {
  public:
    static StateDigest of(Engine& engine);
};

}  // namespace binrun
