/*
 * Switches a level from driving to walking in a single pass on awake: player, truck, camera, then
 * the objects to remove and to show. Each reference it follows is tested first, so an empty one
 * skips its own step and the rest still runs. Nothing here undoes the changes later.
 */
#include "player/onFootLevel.h"

#include "level_run/gameController.h"
#include "platform/character/follow_camera.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "vehicles/VehicleCamera.h"

void onFootLevel::onAwake() {
    if (gameController::instance) gameController::instance->currentPlayer = player;
    if (truck) {
        truck->tag = "Untagged";
        // Without a parking spot the truck stays where it stands, but it still loses its tag and
        // is braked below.
        if (parking) {
            truck->setPosition(parking->position());
            truck->setRotation(parking->rotation());
        }
        // Parked: the truck answers no key, pedal or stick, and stands on its brakes.
        if (auto* vehicle = truck->getComponent<binrun::VehicleController>()) {
            vehicle->autopilot.active = true;
            vehicle->autopilot.throttle = 0.0f;
            vehicle->autopilot.brake = 1.0f;
            vehicle->autopilot.handbrake = true;
        }
    }
    // The two camera components are looked up separately, so either may be absent. The walking
    // camera gets its target before it is enabled, so it does not start on an old one.
    if (mainCamera) {
        if (auto* chase = mainCamera->getComponent<VehicleCamera>()) chase->setEnabled(false);
        if (auto* walk = mainCamera->getComponent<binrun::FollowCamera>()) {
            walk->target = player;
            walk->setEnabled(true);
        }
    }
    for (const binrun::ObjectRef& o : removed)
        if (o) binrun::engine().destroy(o.get());
    for (const binrun::ObjectRef& o : shown)
        if (o) o->setActive(true);
}

void onFootLevel::reflect(binrun::Reflect<onFootLevel>& r) {
    r.field("player", &onFootLevel::player);
    r.field("truck", &onFootLevel::truck);
    r.field("parking", &onFootLevel::parking);
    r.field("mainCamera", &onFootLevel::mainCamera);
    r.field("removed", &onFootLevel::removed);
    r.field("shown", &onFootLevel::shown);
}
