/*
 * Boils the state of the game down to one 64-bit number, with a small readable summary beside it
 * for whoever compares two runs. StateHash::of() feeds clocks, scene, random state, progress and
 * the main actors into one running Fnv, turning real numbers into whole steps first. The order,
 * the units and the presence flags are all part of the result, so changing any of them makes
 * hashes in existing replay files disagree.
 */
#include "app/state_hash.h"

#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>

#include "garbage_run/checkpoints_game.h"
#include "level_run/gameController.h"
#include "level_run/timeController.h"
#include "platform/character/character_walker.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "vehicles/controllerBikes.h"
#include "vehicles/healthScript.h"

namespace binrun {

namespace {

class Fnv {
  public:
    // FNV-1a: xor in a byte, then multiply. Shifting takes the lowest byte first whatever the
    // machine's byte order, and narrower integers are widened to 64 bits before they get here.
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash_ ^= (v >> (8 * i)) & 0xFF;
            hash_ *= 0x100000001B3ull;
        }
    }
    void add(int64_t v) { add(static_cast<uint64_t>(v)); }
    void add(int v) { add(static_cast<int64_t>(v)); }
    void add(bool v) { add(static_cast<int64_t>(v ? 1 : 0)); }
    // The length goes first, so "ab" then "c" differs from "a" then "bc".
    void add(const std::string& s) {
        add(static_cast<uint64_t>(s.size()));
        for (unsigned char c : s) {
            hash_ ^= c;
            hash_ *= 0x100000001B3ull;
        }
    }
    // v in units of 1/per, rounded; far out of range and non-finite values are one number each.
    void add(double v, double per) {
        const double scaled = v * per;
        if (!std::isfinite(scaled)) return add(int64_t{INT64_MIN});
        // llround() has no defined result beyond the int64 range, so the cut is made below 2^63
        // (about 9.22e18). INT64_MIN + 1 keeps huge negative values apart from the non-finite
        // ones. In range, 1.2344 at 1000 per unit becomes 1234.
        if (std::fabs(scaled) > 9.0e18) return add(int64_t{scaled > 0 ? INT64_MAX : INT64_MIN + 1});
        add(static_cast<int64_t>(std::llround(scaled)));
    }
    void add(const glm::vec3& v, double per) {
        for (int i = 0; i < 3; ++i) add(static_cast<double>(v[i]), per);
    }
    void add(const glm::quat& q, double per) {
        // q and -q are the same rotation: the one with w >= 0.
        const glm::quat r = q.w < 0 ? -q : q;
        for (int i = 0; i < 4; ++i) add(static_cast<double>(r[i]), per);
    }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

constexpr double kMillimetres = 1000.0;
constexpr double kRotation = 1e4;

// For the summary only: 12.3456 at 100 gives 12.35. A non-finite value shows as 0 here, while the
// hash still tells it from a real 0.
double rounded(double v, double per) {
    return std::isfinite(v) ? std::round(v * per) / per : 0.0;
}

}  // namespace

std::string StateDigest::hex() const {
    char text[17];
    // Padded to 16 digits, so 0x2a gives "000000000000002a"; the 17th char is the terminator.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

StateDigest StateHash::of(Engine& e) {
    Fnv h;
    StateDigest out;
    const GameTime& t = e.time();
    h.add(t.frameCount);
    h.add(t.fixedStepCount);
    h.add(t.time, 1e6);
    h.add(static_cast<double>(t.timeScale), 1e9);
    h.add(e.scenes().activeIndex());
    // -1 stands for no request, which keeps it apart from a request for scene 0.
    h.add(e.scenes().requested().value_or(-1));
    const uint64_t rng = e.random().stateDigest();
    h.add(rng);

    const auto progress = e.store().values();
    // The count marks where the entries end. They are hashed in the order values() yields them, so
    // that order matters too.
    h.add(static_cast<int64_t>(progress.size()));
    for (const auto& [key, value] : progress) {
        h.add(key);
        h.add(value);
    }

    h.add(static_cast<double>(timeController::time), 1000.0);
    h.add(timeController::timeI);
    h.add(gameController::GamePlayOver);

    const checkpoints_game* run = checkpoints_game::instance.get();
    // The flag is hashed even when there is no run, so a missing one differs from one whose fields
    // are all zero. The truck, bikes and walker below follow the same pattern.
    h.add(run != nullptr);
    if (run) {
        h.add(run->score);
        h.add(checkpoints_game::mode);
        h.add(checkpoints_game::state);
        h.add(run->currentBinIndex());
    }

    nlohmann::json truckShown;
    const VehicleController* truck = e.findObjectOfType<VehicleController>();
    h.add(truck != nullptr);
    if (truck) {
        const GameObject& o = truck->gameObject();
        const glm::vec3 p = o.position();
        h.add(p, kMillimetres);
        h.add(o.rotation(), kRotation);
        h.add(static_cast<double>(truck->speedKmh()), 100.0);
        const Rigidbody* body = truck->getComponent<Rigidbody>();
        h.add(body && body->isKinematic);
        // Coarser than the hash: x at 1.001 and at 1.004 both show as 1.0 but hash as 1001 and
        // 1004, so two summaries can match while their hashes differ.
        truckShown = {rounded(p.x, 100), rounded(p.y, 100), rounded(p.z, 100)};
    }

    const controllerBikes* bikes = controllerBikes::instance.get();
    h.add(bikes != nullptr);
    if (bikes) {
        h.add(bikes->downed());
        h.add(static_cast<int64_t>(bikes->activeBikes.size()));
        for (const ObjectRef& bike : bikes->activeBikes) {
            // An empty slot still adds its flag before being skipped, so losing a bike changes the
            // hash even if the list keeps its size.
            h.add(bike.get() != nullptr);
            if (!bike) continue;
            h.add(bike->position(), kMillimetres);
            const healthScript* health = bike->getComponent<healthScript>();
            h.add(static_cast<double>(health ? health->currentHealth : 0.0f), 100.0);
            h.add(health && health->isDead);
        }
    }

    nlohmann::json walkerShown;
    const CharacterWalker* walker = e.findObjectOfType<CharacterWalker>();
    h.add(walker != nullptr);
    if (walker) {
        const glm::vec3 p = walker->gameObject().position();
        h.add(p, kMillimetres);
        h.add(walker->gameObject().rotation(), kRotation);
        walkerShown = {rounded(p.x, 100), rounded(p.y, 100), rounded(p.z, 100)};
    }

    out.hash = h.value();
    out.shown = {{"frame", t.frameCount},
                 {"gameTime", rounded(t.time, 1000)},
                 {"scene", e.scenes().activeIndex()},
                 {"countdown", rounded(timeController::time, 100)},
                 {"score", run ? run->score : 0},
                 {"cash", e.store().get("CASH")},
                 {"bikesDown", bikes ? bikes->downed() : 0}};
    // Left out when not found, so a missing key means no such object, not one at the origin.
    if (!truckShown.is_null()) out.shown["truck"] = truckShown;
    if (!walkerShown.is_null()) out.shown["walker"] = walkerShown;
    return out;
}

}  // namespace binrun
