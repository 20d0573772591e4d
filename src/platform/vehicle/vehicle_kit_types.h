#pragma once
#include "platform/core/reflection.h"

namespace binrun {
/// VehicleController, OnScreenControl, BenchDriver.
void registerVehicleKitTypes(Registry& r);
}  // namespace binrun
