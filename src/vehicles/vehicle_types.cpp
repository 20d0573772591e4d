#include "app/component_registry.h"

void registerVehicleTypes(binrun::Registry&) {}
