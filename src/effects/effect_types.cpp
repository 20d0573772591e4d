#include "app/component_registry.h"

void registerEffectTypes(binrun::Registry&) {}
