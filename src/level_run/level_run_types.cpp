#include "app/component_registry.h"

void registerLevelRunTypes(binrun::Registry&) {}
