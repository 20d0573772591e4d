#include "app/component_registry.h"

void registerGarbageRunTypes(binrun::Registry&) {}
