#pragma once
// AutopilotDriver: the autopilot's driving mind, free of any scene. Given the road graph, a target
// point on a lane and, every physics step, where the truck is and how fast it goes, it answers with
// the controls a player would hold: throttle, steering and brake.
//
// It plans a route on the graph and follows it on the right-hand lane by pure pursuit, slowing for
// the turns ahead and for the stop, and stands on the brake at the target. The streets are the
// truck's own, so a target in the oncoming lane is driven at from the other way when that is
// shorter: the truck keeps right until the last metres, then crosses over. A route never turns back
// at a junction; standing still with the target far round the blocks behind, the truck turns round
// in the street instead, in as many forward and backward moves as the street's width asks for.
//
// Pushing against something without moving, it backs off at once and plans again; when it makes
// no progress for `stuckSeconds` of game time it reverses for a while and plans again. It says both
// through `log`.

#include <functional>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/path/road_graph.h"

namespace binrun {

struct DriveControls {
    float throttle = 0;  // -1..1
    float steer = 0;     // -1..1, positive to the right
    float brake = 0;     // 0..1
};

struct TruckState {
    glm::vec3 position{0};
    glm::vec3 forward{0, 0, 1};
    float speedKmh = 0;  // signed: negative when reversing
};

class AutopilotDriver {
  public:
    struct Settings {
        float laneOffset = 3.0f;        // metres from the road's centre line to the right lane's centre
        float cruiseKmh = 69.0f;        // on straight streets
        float leftTurnKmh = 26.0f;      // through a right-angle turn to the left
        float rightTurnKmh = 22.0f;     // and to the right
        float turnPenalty = 10.0f;      // metres a route counts for each radian it turns (turns are slow)
        float rightTurnInset = 0.2f;    // a right turn's corner point, as a fraction of the lanes' crossing
        float approachKmh = 14.0f;      // the last metres before the stop
        float comfortDecel = 4.0f;      // m/s² planned for slowing down
        float stopRadius = 0.8f;        // metres from the target at which it brakes to a stop
        float arriveRadius = 3.0f;      // this close it stands in the zone: brake, never go round again
        float wheelbase = 5.0f;         // metres between the axles
        float maxSteerRadians = 0.61f;  // the wheels' full lock (the autopilot reads the truck's)
        float stuckSeconds = 20.0f;     // no progress for this long: reverse and plan again
        float reverseSeconds = 3.0f;
        float blockedSeconds = 1.5f;  // full throttle and standing still this long: back off
        float backOffSeconds = 1.5f;
        float offRouteMetres = 9.0f;  // this far from the planned line: plan again
        // Standing still with the target behind, it turns round in the street when going round the
        // blocks would be this many metres longer (a turn round takes about as long as 100 m).
        float turnRoundSaves = 100.0f;
        float turnRoundSeconds = 7.0f;      // at most, for each forward or backward move
        float turnRoundKmh = 16.0f;         // top speed of those moves
        float turnRoundDoneRadians = 0.6f;  // this near the way down the street, the line does the rest
        float kerbOffset = 6.0f;            // metres from a street's centre line to its kerbs
        float kerbMargin = 1.0f;            // kept between a bumper and the kerb while turning round
        float frontReach = 4.2f;            // metres from the truck's origin to its front bumper
        float rearReach = 4.0f;             // and to its rear bumper
        // A target in the oncoming lane is driven at from the other way when that saves this many
        // metres; the truck crosses over in the last `crossOverRun` metres.
        float crossOverMetres = 20.0f;
        float crossOverRun = 14.0f;
        // Something the graph does not know lying in the lane (a fallen bike): it is passed on the
        // left this far from its centre, and backed away from first when it is too near to swerve.
        float obstacleReach = 3.0f;  // metres from the line within which it is in the way
        float obstaclePass = 4.0f;
        float obstacleTooNear = 6.5f;  // truck origin to its centre: touching, too near to swerve
        float obstacleBackTo = 16.0f;  // it backs away to this far, room to swerve round it
    };

    AutopilotDriver() = default;
    explicit AutopilotDriver(Settings s) : settings_(s) {}
    const Settings& settings() const { return settings_; }
    // What the truck it drives can do: its wheels' full lock and the straight-street speed.
    void fitTruck(float maxSteerRadians, float cruiseKmh) {
        settings_.maxSteerRadians = maxSteerRadians;
        settings_.cruiseKmh = cruiseKmh;
    }

    void setGraph(const RoadGraph* graph) {
        if (graph == graph_) return;
        graph_ = graph;
        planned_ = false;
    }
    // A new target (or none): plans again when it moved more than a metre. Without `mayCrossOver` the
    // truck comes to it along its own lane's way, never from the other way (the bike pursuit joins a
    // bike's line in the bike's direction).
    void setTarget(const glm::vec3& point, bool mayCrossOver = true);
    void clearTarget();
    bool hasTarget() const { return hasTarget_; }
    // Points on the road to keep clear of (the bikes already down).
    void setObstacles(std::vector<glm::vec3> points) { obstacles_ = std::move(points); }

    // One physics step of `dt` game seconds. `held` says the truck is held still by the game (a pickup
    // or drop is running): the driver waits and the stuck timer stands.
    DriveControls step(const TruckState& truck, float dt, bool held = false);

    // The line it follows, from the truck to the target (for the console and tests).
    const std::vector<glm::vec3>& line() const { return line_; }
    float remainingMetres() const { return remaining_; }
    int plans() const { return plans_; }
    int stuckCount() const { return stuck_; }
    int blockedCount() const { return blocked_; }
    int turnRounds() const { return turnRounds_; }
    bool turningRound() const { return turnPhase_ > 0; }
    // Turning round in the street, or backing off (from a fallen bike, a wall): the truck's heading and
    // speed say little about where it is going next.
    bool manoeuvring() const { return turnPhase_ > 0 || reversing_ > 0; }
    bool arrived() const { return arrived_; }

    std::function<void(const std::string&)> log;

  private:
    void plan(const TruckState& truck);
    std::vector<RoadLeg> route(const TruckState& truck, const glm::vec3& heading) const;
    std::vector<RoadLeg> routeTo(const TruckState& truck, RoadLeg start, RoadLeg goal) const;
    // Metres the truck drives along `legs` to the target.
    float metresAlong(const TruckState& truck, const std::vector<RoadLeg>& legs) const;
    float routeLength(const std::vector<RoadLeg>& legs) const;
    void startTurnRound(const TruckState& truck);
    DriveControls turnRound(const TruckState& truck, float dt);
    void buildLine(const TruckState& truck, const std::vector<RoadLeg>& legs);
    glm::vec3 laneRight(const RoadLeg& leg) const;
    // Advances the progress along the line and returns the distance from the truck to it.
    float track(const glm::vec3& p);
    glm::vec3 pointAhead(float metres) const;
    float allowedSpeed() const;  // m/s, from the turns ahead and the stop

    // The point to steer for, moved to pass an obstacle in the way; `tooNear` when one lies too close
    // in front to swerve round it.
    glm::vec3 aimPast(const TruckState& truck, glm::vec3 aim, bool& dodging, bool& tooNear) const;

    Settings settings_;
    const RoadGraph* graph_ = nullptr;
    std::vector<glm::vec3> obstacles_;
    bool hasTarget_ = false;
    glm::vec3 target_{0};
    bool mayCrossOver_ = true;
    bool planned_ = false;
    std::vector<glm::vec3> line_;
    std::vector<float> lineAt_;  // distance along the line to each point
    struct Corner {
        float turn = 0;  // radians between the segments in and out
        bool right = false;
    };
    std::vector<Corner> corners_;  // at each point of the line (none at its ends)
    int segment_ = 0;              // the segment the truck is on
    float along_ = 0;              // metres along the line where the truck is
    float remaining_ = 0;
    int plans_ = 0;
    int stuck_ = 0;
    bool arrived_ = false;

    float best_ = 1e30f;  // the least remaining distance since the last progress
    float sinceProgress_ = 0;
    float reversing_ = 0;  // seconds of reversing left
    float reverseSteer_ = 0;
    bool backingAway_ = false;  // the reversing is to get room round an obstacle
    float lastSteer_ = 0;
    float lastThrottle_ = 0;
    float blockedFor_ = 0;
    int blocked_ = 0;

    int turnPhase_ = 0;             // 0 none, else the number of the move (forward or back) under way
    bool turnMoveForward_ = true;   // the move under way
    float turnTime_ = 0;            // seconds of the move under way
    float turnSign_ = 1;            // 1: it turns to the right, -1 to the left
    glm::vec3 turnCentre_{0};       // on the street's centre line where the turn began
    glm::vec3 turnGoal_{0};         // the way down the street it turns to face
    bool turnedForTarget_ = false;  // one turn round per target
    int turnRounds_ = 0;
};

}  // namespace binrun
