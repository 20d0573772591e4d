/*
 * Keeps one slot array for shared and own handles alike; a flag decides whether the next
 * `materials()` call copies.
 */
#include "platform/render/renderer_materials.h"

namespace binrun {

void RendererMaterials::setSharedMaterials(std::vector<MaterialHandle> shared) {
    slots_ = std::move(shared);
    ownInstances_ = false;
}

const std::vector<MaterialHandle>& RendererMaterials::materials() {
    if (!ownInstances_) {
        // Two slots holding the same material get separate copies; empty slots stay empty.
        for (MaterialHandle& slot : slots_)
            if (slot) slot = std::make_shared<Material>(*slot);
        ownInstances_ = true;
    }
    return slots_;
}

void RendererMaterials::setMaterials(std::vector<MaterialHandle> own) {
    slots_ = std::move(own);
    ownInstances_ = true;
}

}  // namespace binrun
