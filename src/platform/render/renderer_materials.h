#pragma once
// A renderer's material array. Materials are shared assets: `sharedMaterials()` hands out the very
// materials the scene assigned, and changing one of them changes every renderer that uses it (the truck's
// paint). `materials()` gives this renderer its own instances: the first call copies each shared material
// once and keeps the copies, so changing them touches this renderer only (a bike's rider colour).
// Writing the array back with `setMaterials` assigns exactly the given handles.

#include <vector>

#include "platform/render/material.h"

namespace binrun {

class RendererMaterials {
  public:
    RendererMaterials() = default;
    explicit RendererMaterials(std::vector<MaterialHandle> shared) : slots_(std::move(shared)) {}

    // The assigned materials, as they are (shared with other renderers until `materials()` was called).
    const std::vector<MaterialHandle>& sharedMaterials() const { return slots_; }
    void setSharedMaterials(std::vector<MaterialHandle> shared);

    // This renderer's own instances: copied from the shared ones on first use, the same ones after that.
    const std::vector<MaterialHandle>& materials();
    // Assigns the array; the handles given count as this renderer's own from now on.
    void setMaterials(std::vector<MaterialHandle> own);

    // What the renderer draws with: slot i for submesh i (a missing slot draws nothing).
    const std::vector<MaterialHandle>& drawn() const { return slots_; }

  private:
    std::vector<MaterialHandle> slots_;
    bool ownInstances_ = false;
};

}  // namespace binrun
