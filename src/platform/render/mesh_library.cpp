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

namespace {

// The unit box's top and bottom faces alone.
Mesh boxCaps() {
    const Mesh box = makeBox(glm::vec3(1.0f), glm::vec2(0.0f), true);
    const Submesh caps = box.submesh(1);
    Mesh m;
    for (std::uint32_t i = caps.firstIndex; i < caps.firstIndex + caps.indexCount; ++i) {
        const std::uint32_t v = box.indices[i];
        m.indices.push_back(static_cast<std::uint32_t>(m.positions.size()));
        m.positions.push_back(box.positions[v]);
        m.normals.push_back(box.normals[v]);
        m.uvs.push_back(box.uvs[v]);
    }
    return m;
}

}  // namespace

MeshLibrary::MeshLibrary() {
    // Its top and bottom only where its height is under a pixel (0.7 px at 1280x720): the lane
    // marks, roads and kerbs in the distance.
    Mesh box = makeBox(glm::vec3(1.0f));
    box.coarse = share(boxCaps());
    box.coarseBeyond = 2000.0f;
    box.coarseAxes = glm::vec3(0.0f, 1.0f, 0.0f);
    meshes_["box"] = share(std::move(box));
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
    meshes_["chevron"] = share(makeChevron(1.0f, 1.0f, 0.3f, 0.2f, 0.05f));
    meshes_["ring"] = share(makeTube(0.4f, 0.5f, 0.05f, 40));
    meshes_["truck"] = share(makeTruck());
    meshes_["bin"] = share(makeBin());
    meshes_["tree"] = share(makeTree());
    meshes_["wheel"] = share(makeWheel());
    meshes_["truck_wheel"] = share(makeTruckWheel());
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
