#include "app/component_registry.h"

void registerMenuTypes(binrun::Registry&) {}
