#pragma once
// Registers this folder's components (the on-foot player and what it touches) with the type registry.

#include "platform/core/reflection.h"

void registerPlayerTypes(binrun::Registry& r);
