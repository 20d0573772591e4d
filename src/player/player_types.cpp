#include "app/component_registry.h"

void registerPlayerTypes(binrun::Registry&) {}
