/*
 * Holds what a renderer draws, reports changes to the render system and finds the mesh that the
 * stored name stands for. Each setter stores its value before calling changed(), so the system is
 * told about the new state. Asking for the renderer's own materials reports a change too, whereas
 * the shared getters do not. The mesh lookup is cached in mutable fields, which lets the const
 * getter refresh it.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/engine.h"
#include "platform/render/render_system.h"

namespace binrun {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other),
      mesh_(other.mesh_),
      castShadows_(other.castShadows_),
      receiveShadows_(other.receiveShadows_),
      uvTile_(other.uvTile_) {
    // The lookup cache is not copied, so the new renderer resolves its mesh on its own first
    // meshHandle() call.
    slots_.setSharedMaterials(other.slots_.drawn());
}

void MeshRenderer::changed() {
    GameObject* owner = objectRef().get();
    if (!owner) return;  // not in a scene yet
    if (RenderSystem* drawing = owner->engine().system<RenderSystem>()) drawing->rendererChanged(*this);
}

void MeshRenderer::setMesh(std::string name) {
    mesh_ = std::move(name);
    changed();
}

void MeshRenderer::setCastShadows(bool cast) {
    castShadows_ = cast;
    changed();
}

void MeshRenderer::setReceiveShadows(bool receive) {
    receiveShadows_ = receive;
    changed();
}

void MeshRenderer::setUvTile(glm::vec2 metres) {
    uvTile_ = metres;
    changed();
}

void MeshRenderer::setSharedMaterials(std::vector<MaterialHandle> shared) {
    slots_.setSharedMaterials(std::move(shared));
    changed();
}

const std::vector<MaterialHandle>& MeshRenderer::materials() {
    const auto& own = slots_.materials();
    changed();  // the first call makes this renderer's own copies
    return own;
}

void MeshRenderer::setMaterials(std::vector<MaterialHandle> own) {
    slots_.setMaterials(std::move(own));
    changed();
}

MaterialHandle MeshRenderer::material() {
    // Goes through materials(), so even this read can create the renderer's own copies and reports
    // a change.
    const auto& own = materials();
    return own.empty() ? nullptr : own.front();
}

MaterialHandle MeshRenderer::sharedMaterial() const {
    const auto& shared = slots_.sharedMaterials();
    return shared.empty() ? nullptr : shared.front();
}

MeshHandle MeshRenderer::meshHandle() const {
    const bool roof = slots_.drawn().size() >= 2;
    // Looks up again when the name changes, when the slot count crosses two (a box going from one
    // material to two flips roof), or when the last lookup found nothing. A missing mesh is
    // therefore retried on every call, but an empty name is not.
    if (mesh_ != resolvedName_ || roof != resolvedRoof_ || (!resolved_ && !mesh_.empty())) {
        resolvedName_ = mesh_;
        resolvedRoof_ = roof;
        Engine* e = Engine::current();
        resolved_ = e && !mesh_.empty() ? RenderSystem::of(*e).meshes().find(mesh_, roof) : nullptr;
    }
    return resolved_;
}

void MeshRenderer::reflect(Reflect<MeshRenderer>& r) {
    r.field("mesh", &MeshRenderer::mesh_);
    r.field("materials", &MeshRenderer::slots_);
    r.field("castShadows", &MeshRenderer::castShadows_);
    r.field("receiveShadows", &MeshRenderer::receiveShadows_);
    r.field("uvTile", &MeshRenderer::uvTile_);
}

}  // namespace binrun
