#include "app/component_registry.h"

void registerAuthoringTypes(binrun::Registry&) {}
