#pragma once
// MeshRenderer: draws a mesh with an array of materials at its object's transform.
//
//   {"type": "MeshRenderer", "mesh": "box", "materials": ["facade_mint", "roof"], "uvTile": [3, 3]}
//
// `mesh` names a mesh of the MeshLibrary ("box", "cylinder", "truck", ...); material i draws submesh i.
// A "box" with two or more materials takes material 1 on its top and bottom faces (walls and roof).
// A "box" or "plane" whose first material has a painted city texture (facades, asphalt, pavement,
// grass, roof) repeats the picture at its natural size (a window every 3 m) instead of stretching it
// once over each face; `uvTile` (metres, > 0) sets that size itself. The shader repeats it by the
// object's size, so all such boxes of a material are one draw.
// Materials are shared: `sharedMaterials()` are the library's own (changing one changes every renderer
// that uses it); `materials()` gives this renderer its own copies on first use; `setMaterials` assigns.
// `receiveShadows` is kept for the scenes: every surface receives the sun's shadow.
// The drawing keeps a standing renderer as it was until the renderer moves, is switched on or off, or
// is given other materials; a material's own colour is read every frame.

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/mesh.h"
#include "platform/render/render_refs.h"
#include "platform/render/renderer_materials.h"

namespace binrun {

template <>
struct Codec<RendererMaterials> {
    static json save(const RendererMaterials& m) {
        return Codec<std::vector<MaterialHandle>>::save(m.drawn());
    }
    static std::string load(const json& v, RendererMaterials& out, LoadContext& ctx) {
        std::vector<MaterialHandle> shared;
        std::string error = Codec<std::vector<MaterialHandle>>::load(v, shared, ctx);
        if (error.empty()) out.setSharedMaterials(std::move(shared));
        return error;
    }
};

class MeshRenderer : public Component {
  public:
    MeshRenderer() = default;
    // A copy (instantiate) shares the original's materials as it drew them; its own copies come fresh.
    MeshRenderer(const MeshRenderer& other);

    // What it draws. Each setter tells the drawing, which keeps standing renderers as they were
    // until told (see RenderSystem), so a change shows in the next frame whether it moves or not.
    const std::string& mesh() const { return mesh_; }
    void setMesh(std::string name);
    bool castShadows() const { return castShadows_; }
    void setCastShadows(bool cast);
    bool receiveShadows() const { return receiveShadows_; }
    void setReceiveShadows(bool receive);
    glm::vec2 uvTile() const { return uvTile_; }
    void setUvTile(glm::vec2 metres);

    const std::vector<MaterialHandle>& sharedMaterials() const { return slots_.sharedMaterials(); }
    void setSharedMaterials(std::vector<MaterialHandle> shared);
    const std::vector<MaterialHandle>& materials();
    void setMaterials(std::vector<MaterialHandle> own);
    // The first slot: this renderer's own instance, or the shared one. None when there is no slot.
    MaterialHandle material();
    MaterialHandle sharedMaterial() const;
    const RendererMaterials& slots() const { return slots_; }

    // The mesh `mesh` names (resolved again when the name changes); none when there is no such mesh.
    MeshHandle meshHandle() const;

    static void reflect(Reflect<MeshRenderer>& r);

    void onEnable() override { changed(); }
    void onDisable() override { changed(); }
    void onFieldWritten() override { changed(); }

  private:
    void changed();

    std::string mesh_;
    bool castShadows_ = true;
    bool receiveShadows_ = true;
    glm::vec2 uvTile_{0.0f};
    RendererMaterials slots_;
    mutable std::string resolvedName_;
    mutable bool resolvedRoof_ = false;
    mutable MeshHandle resolved_;
};

}  // namespace binrun
