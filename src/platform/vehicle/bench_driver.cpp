/*
 * Replaces the controller's whole autopilot value on each fixed update, so a changed throttle or
 * steer counts from the next one and anything else written there is overwritten.
 */
#include "platform/vehicle/bench_driver.h"

#include "platform/vehicle/vehicle_controller.h"

namespace binrun {

void BenchDriver::onFixedUpdate() {
    Ref<VehicleController> controller(getComponent<VehicleController>());
    controller->autopilot = VehicleController::Autopilot{true, throttle, steer, 0.0f, false};
}

void BenchDriver::reflect(Reflect<BenchDriver>& r) {
    r.field("throttle", &BenchDriver::throttle);
    r.field("steer", &BenchDriver::steer);
}

}  // namespace binrun
