#pragma once
// Registers the tween engine's component for scene files and the console.

#include "platform/core/reflection.h"

namespace binrun {
void registerTweenTypes(Registry& r);
}
