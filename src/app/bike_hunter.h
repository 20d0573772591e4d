#pragma once
// BikeHunter: the autopilot's mind in the bike pursuit. It picks the bike to hunt (the one it hunts
// stays its target until it is down), and every physics step says either where on the road graph to
// drive (to meet the bike's path ahead of the bike) or, once the truck is on the bike's path near it,
// the controls themselves: ram, back off for the bike's invulnerable second, ram again.
//
// On the path it keeps to the bike's line by pure pursuit and times its speed on the gap along the
// path: behind the bike it closes in faster than the bike rides and, after each contact, drops back
// a little; ahead of it (having come round to meet it) it slows down and lets the bike run into it,
// then pulls away for a moment and slows again. A truck standing still against its will backs off.

#include <optional>

#include <glm/vec3.hpp>

#include "app/autopilot_driver.h"
#include "platform/path/path_follower.h"

namespace binrun {

class BikeHunter {
  public:
    struct Settings {
        float joinMetres = 150.0f;      // this close along the path (and on it) the truck hunts on the path
        float onPathMetres = 4.5f;      // from the path's line, to count as on it
        float leavePathMetres = 25.0f;  // this far off the line it plans on the graph again
        float contactGap = 4.8f;        // truck origin to bike centre along the path: pressed together
        float ramExtra = 6.0f;          // m/s faster than the bike when closing in
        float separateSeconds = 1.05f;  // after a contact: just over the bike's invulnerable second
        float separateDelta = 3.0f;     // m/s slower (behind) or faster (ahead) than the bike meanwhile
        float cornerSpeed = 10.0f;      // m/s through a turn of the path
        float maxSpeed = 17.0f;         // m/s on the path's straights
        float lookahead = 7.0f;         // metres, at least, of pure pursuit
        float wheelbase = 5.0f;
        float maxSteerRadians = 0.61f;
        float truckSpeedGuess = 11.0f;  // m/s the truck averages over the graph, to time a meeting
        float meetMargin = 4.0f;        // seconds the truck means to be at the meeting point first
        float stuckSeconds = 2.0f;      // wanting to move and standing still this long: reverse
        float reverseSeconds = 1.5f;
    };

    struct Bike {
        const PathFollower* follower = nullptr;
        glm::vec3 position{0};
        float health = 0;
    };

    // What to do this step: drive on the graph to `graphTarget`, or hold `controls`.
    struct Plan {
        std::optional<glm::vec3> graphTarget;
        DriveControls controls;
        bool onPath = false;
    };

    BikeHunter() = default;
    explicit BikeHunter(Settings s) : s_(s) {}
    void fitTruck(float maxSteerRadians) { s_.maxSteerRadians = maxSteerRadians; }

    // One physics step of `dt` game seconds against `bike` (the controller's choice of bike is the
    // caller's: see target()).
    Plan step(const TruckState& truck, const Bike& bike, float dt);

    int contacts() const { return contacts_; }
    bool onPath() const { return onPath_; }

  private:
    DriveControls drive(const TruckState& truck, const Bike& bike, float along, float dt);
    float cornerLimit(const PathFollower& f, float along) const;

    Settings s_;
    const PathFollower* bike_ = nullptr;  // the one last hunted
    float lastHealth_ = 0;
    float separating_ = 0;  // seconds of backing off left
    bool onPath_ = false;
    float meetAlong_ = -1;  // where on the path it last planned to meet the bike
    float replanIn_ = 0;
    float stillFor_ = 0;
    float reversing_ = 0;
    int contacts_ = 0;
};

}  // namespace binrun
