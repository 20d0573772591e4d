/*
 * Adds each vehicle component to the registry under a text name spelled like its class; a new
 * component here needs its own line.
 */
#include "vehicles/vehicle_types.h"
#include "vehicles/VehicleCamera.h"
#include "vehicles/controllerBikes.h"
#include "vehicles/controller_kit_dmk.h"
#include "vehicles/healthScript.h"
#include "vehicles/levelDesignBikes.h"

void registerVehicleTypes(binrun::Registry& r) {
    r.add<controller_kit_dmk>("controller_kit_dmk");
    r.add<VehicleCamera>("VehicleCamera");
    r.add<controllerBikes>("controllerBikes");
    r.add<levelDesignBikes>("levelDesignBikes");
    r.add<healthScript>("healthScript");
}
