#pragma once
// The render components the scenes name: MeshRenderer, Camera, Light, ParticleSystem.

#include "platform/core/reflection.h"

namespace binrun {

void registerRenderTypes(Registry& r);

}  // namespace binrun
