#pragma once
// A small city made from the render kit alone: streets with lane marks and pavements, pastel buildings
// with windows and doors, trees, a green garbage truck, bins and a pickup ring. It previews the look before
// the real scenes exist, and it is what the renderer's tests and benchmark draw.

#include <cstddef>
#include <glm/vec3.hpp>
#include <map>
#include <tuple>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_scene.h"

namespace binrun {

class PreviewCity {
  public:
    // A grid of `blocksX` x `blocksZ` blocks (60 m, 12 m streets between them) around the origin, each
    // lined with buildings; with `props` the truck, two bins, the pickup ring, the arrow and some trees
    // stand at the junction nearest the origin. `seed` picks the building sizes and colours.
    PreviewCity(int blocksX, int blocksZ, bool props, unsigned seed = 7);
    // The items point at the city's own material arrays: it stays where it was built.
    PreviewCity(const PreviewCity&) = delete;
    PreviewCity& operator=(const PreviewCity&) = delete;

    // Adds every item to the scene and sets a pleasant sun, sky, fog and ambient light.
    void submit(RenderScene& scene) const;
    // A chase view of the truck, from behind and above.
    CameraView chaseCamera() const;

    // The truck's paint, shared by its cab and body.
    const MaterialHandle& truckPaint() const { return truckMaterials_[0]; }
    glm::vec3 truckPosition() const { return truckPosition_; }
    std::size_t buildingCount() const { return buildingCount_; }
    std::size_t itemCount() const { return items_.size(); }

  private:
    struct Item {
        MeshHandle mesh;
        const std::vector<MaterialHandle>* materials;
        glm::mat4 model;
    };

    void addBlock(glm::vec3 center, unsigned& rng);
    void addBuilding(glm::vec3 frontCenter, float yaw, int bays, int depthBays, int floors, int tone);
    void addProps();
    const MeshHandle& boxMesh(glm::vec3 size, glm::vec2 uvTile, bool caps);

    std::map<std::tuple<float, float, float, float, float, bool>, MeshHandle> boxes_;
    std::vector<std::vector<MaterialHandle>> groundFloorMaterials_, upperMaterials_;
    std::vector<MaterialHandle> roofMaterials_, roadMaterials_, junctionMaterials_, pavementMaterials_,
        grassMaterials_, truckMaterials_, binMaterials_, ringMaterials_, arrowMaterials_, treeMaterials_;
    MeshHandle roadMesh_, junctionMesh_, grassMesh_, truckMesh_, binMesh_, ringMesh_, arrowMesh_, treeMesh_;
    std::vector<Item> items_;
    glm::vec3 truckPosition_{0.0f};
    std::size_t buildingCount_ = 0;
};

}  // namespace binrun
