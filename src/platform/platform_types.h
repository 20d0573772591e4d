#pragma once
// Registers this folder's components (the engine layer's components: colliders, widgets, audio sources,
// renderers, animators, paths) with the type registry.

#include "platform/core/reflection.h"

void registerPlatformTypes(binrun::Registry& r);
