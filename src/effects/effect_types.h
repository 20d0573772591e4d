#pragma once
// Registers this folder's components (feedback, UI effects and cosmetic variation) with the type registry.

#include "platform/core/reflection.h"

void registerEffectTypes(binrun::Registry& r);
