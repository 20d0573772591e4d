#pragma once
// Registers this folder's components (components that prepare or show scene content) with the type registry.

#include "platform/core/reflection.h"

void registerAuthoringTypes(binrun::Registry& r);
