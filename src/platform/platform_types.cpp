#include "app/component_registry.h"

void registerPlatformTypes(binrun::Registry&) {}
