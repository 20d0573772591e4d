#include "platform/render/mesh_renderer.h"

#include "platform/core/engine.h"
#include "platform/render/render_system.h"

namespace binrun {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other),
      mesh(other.mesh),
      castShadows(other.castShadows),
      receiveShadows(other.receiveShadows),
      uvTile(other.uvTile) {
    slots_.setSharedMaterials(other.slots_.drawn());
}

MaterialHandle MeshRenderer::material() {
    const auto& own = slots_.materials();
    return own.empty() ? nullptr : own.front();
}

MaterialHandle MeshRenderer::sharedMaterial() const {
    const auto& shared = slots_.sharedMaterials();
    return shared.empty() ? nullptr : shared.front();
}

MeshHandle MeshRenderer::meshHandle() const {
    const bool roof = slots_.drawn().size() >= 2;
    if (mesh != resolvedName_ || roof != resolvedRoof_ || (!resolved_ && !mesh.empty())) {
        resolvedName_ = mesh;
        resolvedRoof_ = roof;
        Engine* e = Engine::current();
        resolved_ = e && !mesh.empty() ? RenderSystem::of(*e).meshes().find(mesh, roof) : nullptr;
    }
    return resolved_;
}

void MeshRenderer::reflect(Reflect<MeshRenderer>& r) {
    r.field("mesh", &MeshRenderer::mesh);
    r.field("materials", &MeshRenderer::slots_);
    r.field("castShadows", &MeshRenderer::castShadows);
    r.field("receiveShadows", &MeshRenderer::receiveShadows);
    r.field("uvTile", &MeshRenderer::uvTile);
}

}  // namespace binrun
