#include "vehicles/vehicle_types.h"
#include "vehicles/VehicleCamera.h"
#include "vehicles/controller_kit_dmk.h"

void registerVehicleTypes(binrun::Registry& r) {
    r.add<controller_kit_dmk>("controller_kit_dmk");
    r.add<VehicleCamera>("VehicleCamera");
}
