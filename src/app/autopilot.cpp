#include "app/autopilot.h"

#include <glm/trigonometric.hpp>

#include "garbage_run/checkpoints_game.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace binrun {

void Autopilot::onStart() {
    // It steers as far as the truck's wheels turn.
    if (const VehicleController* vehicle = getComponent<VehicleController>()) {
        AutopilotDriver::Settings settings = driver_.settings();
        settings.maxSteerRadians = glm::radians(vehicle->maxSteerAngle);
        driver_ = AutopilotDriver(settings);
    }
    graph_ = engine().findObjectOfType<RoadGraph>();
    if (!graph_) gameLog("autopilot: the scene has no RoadGraph: driving straight at the zones");
    driver_.setGraph(graph_.get());
    driver_.log = [](const std::string& line) { gameLog(line); };
}

void Autopilot::onFixedUpdate() {
    VehicleController* vehicle = getComponent<VehicleController>();
    if (!vehicle) return;
    driver_.setGraph(graph_.get());  // none once the graph is gone

    // The zone the arrow points at, once the run has drawn its first bin (before that the pickup
    // zone stands where the scene left it).
    GameObject* zone = nullptr;
    if (checkpoints_game* run = checkpoints_game::instance.get(); run && run->currentBinIndex() >= 0)
        zone = (checkpoints_game::state == 1 ? run->checkPoint1 : run->checkPoint2).get();
    if (zone && zone->activeInHierarchy())
        driver_.setTarget(zone->position());
    else
        driver_.clearTarget();

    const Rigidbody* body = getComponent<Rigidbody>();
    const bool held = body && body->isKinematic;
    const TruckState state{gameObject().position(), gameObject().forward(), vehicle->speedKmh()};
    const DriveControls c = driver_.step(state, engine().time().fixedDeltaTime(), held);
    vehicle->autopilot.active = true;
    vehicle->autopilot.throttle = c.throttle;
    vehicle->autopilot.steer = c.steer;
    vehicle->autopilot.brake = c.brake;
    vehicle->autopilot.handbrake = false;
}

void Autopilot::onDisable() {
    // Hand the truck back to the player's controls.
    if (VehicleController* vehicle = getComponent<VehicleController>()) vehicle->autopilot.active = false;
}

Autopilot* attachAutopilot(Engine& engine) {
    VehicleController* vehicle = engine.findObjectOfType<VehicleController>();
    if (!vehicle) return nullptr;
    GameObject& truck = vehicle->gameObject();
    if (Autopilot* existing = truck.getComponent<Autopilot>()) {
        existing->setEnabled(true);
        return existing;
    }
    return truck.addComponent<Autopilot>();
}

}  // namespace binrun
