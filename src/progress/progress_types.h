#pragma once
// Registers this folder's components (the progress record and the game's globals) with the type registry.

#include "platform/core/reflection.h"

void registerProgressTypes(binrun::Registry& r);
