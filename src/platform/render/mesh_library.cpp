#include "platform/render/mesh_library.h"

#include <cmath>

#include "platform/render/mesh_builders.h"
#include "platform/render/prop_meshes.h"

namespace binrun {
namespace {

MeshHandle share(Mesh mesh) {
    return std::make_shared<const Mesh>(std::move(mesh));
}

int centimetres(float metres) {
    return static_cast<int>(std::lround(metres * 100.0f));
}

}  // namespace

MeshLibrary::MeshLibrary() {
    meshes_["box"] = share(makeBox(glm::vec3(1.0f)));
    boxWithRoof_ = share(makeBox(glm::vec3(1.0f), glm::vec2(0.0f), true));
    // 16 facets up close; 6 from 40 widths away, where a facet is about a pixel off the circle (the
    // city's 144 lamp poles are 18 cm wide: 64 triangles each, a third of the street's).
    Mesh cylinder = makeCylinder(0.5f, 1.0f, 16);
    cylinder.coarse = share(makeCylinder(0.5f, 1.0f, 6));
    cylinder.coarseBeyond = 40.0f;
    meshes_["cylinder"] = share(std::move(cylinder));
    meshes_["sphere"] = share(makeSphere(0.5f, 8, 12));
    meshes_["plane"] = share(makePlane(1.0f, 1.0f));
    meshes_["capsule"] = share(makeCapsule(0.5f, 2.0f, 12));
    meshes_["chevron"] = share(makeChevron(1.0f, 1.0f, 0.3f, 0.2f));
    meshes_["ring"] = share(makeTube(0.4f, 0.5f, 0.05f, 40));
    meshes_["truck"] = share(makeTruck());
    meshes_["bin"] = share(makeBin());
    meshes_["tree"] = share(makeTree());
    meshes_["wheel"] = share(makeWheel());
}

MeshHandle MeshLibrary::find(const std::string& name, bool roofSubmesh) const {
    if (roofSubmesh && name == "box") return boxWithRoof_;
    auto it = meshes_.find(name);
    return it == meshes_.end() ? nullptr : it->second;
}

void MeshLibrary::add(const std::string& name, MeshHandle mesh) {
    meshes_[name] = std::move(mesh);
}

std::vector<std::string> MeshLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& [name, mesh] : meshes_) out.push_back(name);
    return out;
}

MeshHandle MeshLibrary::tiled(const std::string& name, glm::vec3 size, glm::vec2 uvTile, bool roofSubmesh) {
    if (name != "box" && name != "plane") return nullptr;
    const bool roof = roofSubmesh && name == "box";
    const auto key = std::make_tuple(name, centimetres(size.x), centimetres(size.y), centimetres(size.z),
                                     centimetres(uvTile.x), centimetres(uvTile.y), roof);
    MeshHandle& slot = tiled_[key];
    if (!slot) {
        slot = name == "box" ? share(makeBox(glm::abs(size), uvTile, roof))
                             : share(makePlane(std::abs(size.x), std::abs(size.z), uvTile));
    }
    return slot;
}

}  // namespace binrun
