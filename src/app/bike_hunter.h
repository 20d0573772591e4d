#pragma once
// BikeHunter: the autopilot's mind in the bike pursuit. The bikes ride known loops at a steady speed,
// so where a bike will be is known; the truck is about twice as fast on a straight, and a bike only
// loses health to a new contact after its invulnerable second. The hunt has three modes:
//
// - Intercept: the truck drives on the road graph to a point of the bike's loop, chosen so that it
//   turns onto the bike's line in the bike's direction a little after the bike has gone by, as close
//   behind it as the timing allows (cutting across the loop when the bike is far round it), or well
//   before the bike on a straight, to wait for it there. Every point of the loop is priced at once:
//   the truck's route time there from one search of the graph, plus the time to close the gap the
//   bike will have at the arrival (or the bike's own time there). The point is kept while it stays
//   good, so the route does not change under the truck at every step.
// - Wait: on the line with the bike coming up behind, the truck pulls over into the other lane and
//   stands until the bike has gone by (met head-on, the bike spins the truck round and ends up
//   inside it).
// - Chase: on the bike's line, behind it, the truck keeps to the line by pure pursuit and times its
//   speed on the gap along the loop: it closes in and rams. A hit leaves it touching the bike, and only
//   a new contact after the bike's invulnerable second hurts it, so it drops back a little and goes
//   again on full throttle at the moment that brings it onto the bike just as the second is over: a
//   hit every 1.2 s or so, on the straights and through the bends alike; everywhere on the loop it
//   goes no faster than it can brake down to for the bends ahead.
//
// Pushed off the line, turned away from it, or finding itself ahead of the bike, it prices the
// intercept afresh from where it stands. A truck standing still against its will backs off.

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "app/autopilot_driver.h"
#include "platform/path/path_follower.h"
#include "platform/path/road_graph.h"

namespace binrun {

class BikeHunter {
  public:
    struct Settings {
        // Intercept.
        float sampleMetres = 6.0f;       // the loop is priced at points this far apart
        float graphSpeed = 16.0f;        // m/s the truck averages on a route of the graph
        float chaseSpeed = 13.0f;        // m/s it averages along a loop, corners included
        float turnPenalty = 25.0f;       // metres of time a route counts for each radian it turns (it slows)
        float turnRoundMetres = 100.0f;  // a standing truck turns round in the street for this much
        float joinBehind = 15.0f;        // metres at least behind the bike on turning onto its line
        float joinSlack = 0.12f;         // and this much more for each second of the route (its error)
        float replanSeconds = 1.0f;      // the plan is priced again this often
        float switchGain = 6.0f;         // seconds another plan must save to be taken
        float ambushMargin = 4.0f;       // seconds the truck means to be early at a point it waits at
        float ambushSeconds = 4.0f;      // from the bike passing the waiting truck to its tail
        float ambushMetres = 120.0f;     // on the line with the bike this near behind: it waits
        float pullOverMetres = 6.0f;     // to the left of the bike's line: the other lane
        // Chase.
        float onPathMetres = 4.5f;          // from the bike's line, to count as on it
        float leavePathMetres = 9.0f;       // this far off the line it intercepts again
        float aheadMetres = 25.0f;          // the bike this close behind the truck: the truck is ahead
        float contactGap = 5.25f;           // truck origin to bike centre along the loop: touching
        float ramExtra = 4.0f;              // m/s faster than the bike when ramming
        float rammingAccel = 3.0f;          // m/s² the truck gains on full throttle at the bike's pace
        float dropBack = 1.5f;              // m/s under the bike's speed while holding back
        float invulnerableSeconds = 1.05f;  // just over the bike's invulnerable second
        float touchRoom = 0.05f;            // metres from bumper to bike: touching
        float partSeconds = 0.3f;           // pressed against it with no hit: drops back this long
        float holdGap = 2.0f;               // metres from bumper to bike it closes to when catching up
        float brakeDecel = 4.0f;            // m/s² it plans to shed closing speed with
        float lateralGrip = 7.0f;           // m/s² the truck holds a bend of the loop with (it keeps to
                                            // the line alike up to 9; by 11 it starts to run wide)
        float bendLookahead = 40.0f;        // metres of the loop ahead it slows for
        float maxSpeed = 17.0f;             // m/s on the loop's straights
        float lookahead = 7.0f;             // metres, at least, of pure pursuit
        float wheelbase = 5.0f;
        float maxSteerRadians = 0.61f;
        float stuckSeconds = 2.0f;  // wanting to move and standing still this long: reverse
        float reverseSeconds = 1.5f;
    };

    struct Bike {
        const PathFollower* follower = nullptr;
        glm::vec3 position{0};
        float health = 0;
    };

    enum class Mode { intercept, chase, wait };

    // What to do this step: drive on the graph to `graphTarget` (coming along the bike's way, never
    // crossing over), or hold `controls`.
    struct Plan {
        std::optional<glm::vec3> graphTarget;
        DriveControls controls;
        bool onPath = false;
    };

    // A point of the loop to join the bike at: metres along the loop, the truck's route seconds
    // there, and the seconds until it is on the bike's tail, all told.
    struct Intercept {
        float along = 0;
        float routeSeconds = 0;
        float seconds = 1e30f;
        bool ambush = false;  // the truck gets there first and waits for the bike
    };

    BikeHunter() = default;
    explicit BikeHunter(Settings s) : s_(s) {}
    void fitTruck(float maxSteerRadians) { s_.maxSteerRadians = maxSteerRadians; }
    void setGraph(const RoadGraph* graph);

    // One physics step of `dt` game seconds against `bike` (the choice of bike is the caller's).
    // `manoeuvring` says the driver is turning the truck round in the street or backing off: the plan
    // is kept until that is done (priced half way round, or reversing, it would look like another).
    Plan step(const TruckState& truck, const Bike& bike, float dt, bool manoeuvring);

    // The best point of `bike`'s loop to join it at, from where the truck stands; none without a
    // graph or a reachable point. With `later`, for a truck standing there that many seconds from now
    // (the bike has ridden on meanwhile; the seconds are counted from then).
    std::optional<Intercept> bestIntercept(const TruckState& truck, const PathFollower& bike,
                                           float later = 0) const;
    // The same price for the point `along` metres round the loop.
    std::optional<Intercept> priceIntercept(const TruckState& truck, const PathFollower& bike,
                                            float along) const;

    // Seconds from the first hit until a bike of `health` is down, at a hit a second and a bit.
    float secondsToBringDown(float health, float damageRate) const;

    int contacts() const { return contacts_; }
    bool onPath() const { return mode_ == Mode::chase; }
    Mode mode() const { return mode_; }

  private:
    // A point of the loop on a street of the graph, along the bike's way.
    struct Spot {
        float along = 0;      // metres along the loop
        int leg = -1;         // the graph's leg it lies on, in the bike's direction
        float legMetres = 0;  // from the leg's start
    };
    void learnLoop(const PathFollower& f) const;
    bool inJunction(const glm::vec3& p) const;  // within 16 m of a node where streets meet
    // Route metres from the truck to every leg's start, with the truck's own leg and where on it.
    struct Routes {
        std::vector<float> costs;
        int leg = -1;
        float legMetres = 0;  // where the truck is along its leg
        float toLegEnd = 0;
    };
    Routes routesFrom(const TruckState& truck, bool forward) const;
    std::optional<Intercept> price(const PathFollower& f, const Spot& spot, const Routes& ahead,
                                   const Routes* behind, float later) const;
    // The price of joining at `along` after `metres` of route, `later` seconds from now.
    std::optional<Intercept> priceAt(const PathFollower& f, float along, float metres, float later) const;

    void decide(const TruckState& truck, const PathFollower& f, float along, float lateral, bool aligned,
                bool manoeuvring);
    DriveControls chase(const TruckState& truck, const PathFollower& f, float along, float dt);
    DriveControls pullOver(const TruckState& truck, const PathFollower& f, float along, float lateral);
    // Controls towards `want` m/s along the bike's line, or a line `leftOffset` metres to its left.
    DriveControls follow(const TruckState& truck, const PathFollower& f, float along, float want,
                         float leftOffset);
    bool straightAhead(const PathFollower& f, float from, float metres) const;
    float speedLimit(const PathFollower& f, float along) const;  // m/s on the loop at `along`

    Settings s_;
    const RoadGraph* graph_ = nullptr;
    mutable const PathFollower* loopOf_ = nullptr;  // the loop `spots_` belong to
    mutable std::vector<Spot> spots_;

    const PathFollower* bike_ = nullptr;  // the one last hunted
    float lastHealth_ = 0;
    Mode mode_ = Mode::intercept;
    std::optional<Intercept> goal_;  // the intercept being driven
    float along_ = -1;               // where along the loop the truck is, tracked
    float searchIn_ = 0;             // seconds to the next search of the whole loop
    float replanIn_ = 0;
    float sinceHit_ = 100;     // seconds since the last hit that took health
    float pressedFor_ = 0;     // seconds the truck has been touching the bike
    float partFor_ = 0;        // seconds of dropping back left
    bool turnedOnto_ = false;  // facing roughly the bike's way
    float stillFor_ = 0;
    float reversing_ = 0;
    int contacts_ = 0;
};

}  // namespace binrun
