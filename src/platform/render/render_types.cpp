/*
 * Adds the render component classes to the caller's registry, each under a string that matches its
 * class name exactly.
 */
#include "platform/render/render_types.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

namespace binrun {

void registerRenderTypes(Registry& r) {
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Camera>("Camera");
    r.add<Light>("Light");
    r.add<ParticleSystem>("ParticleSystem");
}

}  // namespace binrun
