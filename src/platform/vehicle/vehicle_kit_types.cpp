/*
 * Adds four vehicle types to the registry passed in, each under a string equal to its class name;
 * EngineSound is among them.
 */
#include "platform/vehicle/vehicle_kit_types.h"

#include "platform/vehicle/bench_driver.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/on_screen_control.h"
#include "platform/vehicle/vehicle_controller.h"

namespace binrun {

void registerVehicleKitTypes(Registry& r) {
    r.add<VehicleController>("VehicleController");
    r.add<OnScreenControl>("OnScreenControl");
    r.add<BenchDriver>("BenchDriver");
    r.add<EngineSound>("EngineSound");
}

}  // namespace binrun
