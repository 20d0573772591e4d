#include "app/autopilot.h"

#include <algorithm>
#include <glm/trigonometric.hpp>

#include "garbage_run/checkpoints_game.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/debug.h"
#include "platform/vehicle/vehicle_controller.h"
#include "vehicles/controllerBikes.h"
#include "vehicles/healthScript.h"

namespace binrun {

namespace {
constexpr float kCityCruiseKmh = 80.0f;
}  // namespace

void Autopilot::onStart() {
    graph_ = engine().findObjectOfType<RoadGraph>();
    if (!graph_) gameLog("autopilot: the scene has no RoadGraph: driving straight at the zones");
    driver_.setGraph(graph_.get());
    driver_.log = [](const std::string& line) { gameLog(line); };
}

void Autopilot::onFixedUpdate() {
    VehicleController* vehicle = getComponent<VehicleController>();
    if (!vehicle) return;
    driver_.setGraph(graph_.get());  // none once the graph is gone
    // It steers as far as the truck's wheels turn; the shop's faster trucks go faster on the
    // straights, up to what 60 m blocks leave room for.
    driver_.fitTruck(glm::radians(vehicle->maxSteerAngle),
                     std::clamp(vehicle->maxSpeed - 1.0f, 10.0f, kCityCruiseKmh));

    const Rigidbody* body = getComponent<Rigidbody>();
    const bool held = body && body->isKinematic;
    const TruckState state{gameObject().position(), gameObject().forward(), vehicle->speedKmh()};
    DriveControls c;
    if (!huntBikes(*vehicle, state, held, c)) {
        // The zone the arrow points at, once the run has drawn its first bin (before that the pickup
        // zone stands where the scene left it).
        GameObject* zone = nullptr;
        if (checkpoints_game* run = checkpoints_game::instance.get(); run && run->currentBinIndex() >= 0)
            zone = (checkpoints_game::state == 1 ? run->checkPoint1 : run->checkPoint2).get();
        if (zone && zone->activeInHierarchy())
            driver_.setTarget(zone->position());
        else
            driver_.clearTarget();
        c = driver_.step(state, engine().time().fixedDeltaTime(), held);
    }
    vehicle->autopilot.active = true;
    vehicle->autopilot.throttle = c.throttle;
    vehicle->autopilot.steer = c.steer;
    vehicle->autopilot.brake = c.brake;
    vehicle->autopilot.handbrake = false;
}

bool Autopilot::huntBikes(VehicleController& vehicle, const TruckState& state, bool held,
                          DriveControls& out) {
    controllerBikes* bikes = controllerBikes::instance.get();
    if (!bikes || !bikes->isActiveAndEnabled() || bikes->activeBikes.empty()) return false;
    hunter_.fitTruck(glm::radians(vehicle.maxSteerAngle));
    hunter_.setGraph(graph_.get());
    // The bike it hunts stays its quarry until it is down. Then it takes the order that brings the
    // riders down soonest on the whole: the time to the first one's tail and to bring him down, and
    // from where he falls, the time to the next one's (both bikes ride on meanwhile). Without a graph
    // to price the way: the nearest.
    auto riding = [](const Ref<Component>& h) { return h && !static_cast<healthScript*>(h.get())->isDead; };
    if (!riding(hunted_)) {
        hunted_.reset();
        std::vector<healthScript*> left;
        for (const ObjectRef& bike : bikes->activeBikes)
            if (healthScript* h = bike ? bike->getComponent<healthScript>() : nullptr;
                h && !h->isDead && h->getComponent<PathFollower>())
                left.push_back(h);
        auto secondsTo = [&](const TruckState& from, const healthScript& h, float later) {
            const PathFollower& f = *h.getComponent<PathFollower>();
            const std::optional<BikeHunter::Intercept> way = hunter_.bestIntercept(from, f, later);
            return way ? way->seconds : glm::distance(h.gameObject().position(), from.position) / 10.0f;
        };
        float best = 1e30f;
        for (healthScript* first : left) {
            float seconds = secondsTo(state, *first, 0);
            const float downAt =
                seconds + hunter_.secondsToBringDown(first->currentHealth, first->damageRate);
            const PathFollower& f = *first->getComponent<PathFollower>();
            const float there = f.travelled() + f.speed * downAt;
            const TruckState then{f.pointAt(there), f.directionAt(there), f.speed * 3.6f};
            float next = 0;
            for (healthScript* other : left)
                if (other != first) next = std::max(next, secondsTo(then, *other, downAt));
            seconds += next;
            if (seconds < best) {
                best = seconds;
                hunted_ = Ref<Component>(first);
            }
        }
    }
    // The bikes down lie where they fell: the truck steers round them.
    std::vector<glm::vec3> fallen;
    for (const ObjectRef& bike : bikes->activeBikes)
        if (const healthScript* h = bike ? bike->getComponent<healthScript>() : nullptr; h && h->isDead)
            fallen.push_back(bike->position());
    driver_.setObstacles(std::move(fallen));
    if (!hunted_) {  // all down: wait for the pass
        driver_.clearTarget();
        out = DriveControls{0, 0, 1};
        return true;
    }
    const healthScript& h = *static_cast<healthScript*>(hunted_.get());
    const BikeHunter::Bike bike{h.getComponent<PathFollower>(), h.gameObject().position(), h.currentHealth};
    const float dt = engine().time().fixedDeltaTime();
    const BikeHunter::Plan plan = hunter_.step(state, bike, dt, driver_.manoeuvring());
    if (plan.graphTarget) {
        driver_.setTarget(*plan.graphTarget, false);
        out = driver_.step(state, dt, held);
    } else {
        driver_.clearTarget();
        out = plan.controls;
    }
    return true;
}

void Autopilot::onUpdate() {
    // In the debug view: the road graph, the line the truck follows and the target.
    if (!Gizmos::enabled()) return;
    const glm::vec3 up(0, 0.3f, 0);
    if (graph_) {
        Gizmos::setColor({0.55f, 0.6f, 0.7f, 1});
        for (const RoadEdge& e : graph_->edges)
            Gizmos::drawLine(graph_->nodes[e.a] + up, graph_->nodes[e.b] + up);
    }
    const std::vector<glm::vec3>& line = driver_.line();
    if (!driver_.hasTarget() || line.empty()) return;
    Gizmos::setColor({1, 0.85f, 0.2f, 1});
    for (size_t i = 0; i + 1 < line.size(); ++i)
        Gizmos::drawLine(line[i] + 2.0f * up, line[i + 1] + 2.0f * up);
    Gizmos::drawCube(line.back() + 2.0f * up, glm::vec3(0.8f));
}

void Autopilot::onDisable() {
    // Hand the truck back to the player's controls.
    if (VehicleController* vehicle = getComponent<VehicleController>()) vehicle->autopilot.active = false;
}

Autopilot* attachAutopilot(Engine& engine) {
    VehicleController* vehicle = engine.findObjectOfType<VehicleController>();
    if (!vehicle) return nullptr;
    GameObject& truck = vehicle->gameObject();
    // The autopilot drives from what the game shows, so a replay needs only the moment it took over.
    const Input::Hearing heard = engine.input().hear(InputEvent::named(InputEvent::Kind::Autopilot, "truck"));
    if (Autopilot* existing = truck.getComponent<Autopilot>()) {
        existing->setEnabled(true);
        return existing;
    }
    return truck.addComponent<Autopilot>();
}

}  // namespace binrun
