#pragma once
// Turns a RenderScene into instanced batches, backend-independent: throws away what is beyond the draw
// distance (along the camera's axis, as the fog thickens) or outside the view (or, for the shadow pass,
// outside the sun's shadow box), groups the rest by mesh, submesh and material so the city's thousands of
// boxes cost a handful of draw calls, and adds the particles and gizmo cubes as instances of a built-in cube.
// Opaque batches and the instances in them run near to far (by where each thing's bounds end, so the ground
// comes after what stands on it); translucent surfaces get one batch per item, sorted far to near. Rebuilt
// every frame; the allocations are kept.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/render/frustum.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_scene.h"
#include "platform/render/render_settings.h"

namespace binrun {

struct InstanceData {
    glm::mat4 model{1.0f};
    glm::vec4 tint{1.0f};  // multiplies the material colour (particles and gizmos carry their colour here)
};

struct DrawBatch {
    const MeshHandle* mesh = nullptr;  // points into the scene or the batcher; valid for the frame
    std::uint32_t submesh = 0;
    const Material* material = nullptr;
    glm::vec2 uvTile{0.0f};           // DrawItem::uvTile
    std::uint32_t firstInstance = 0;  // into DrawBatcher::instances()
    std::uint32_t instanceCount = 0;
};

struct FrameBatches {
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> translucent;    // far to near
    std::vector<DrawBatch> shadowCasters;  // things standing still
    std::vector<DrawBatch> movingCasters;  // things that moved lately (DrawItem::moving)
    // Tells one set of still casters from another: the same key means the same things cast the same
    // shadows (they have not moved, or they would be moving casters now).
    std::uint64_t stillCastersKey = 0;
};

class DrawBatcher {
  public:
    DrawBatcher();

    // `view` is the camera's volume; `shadowBox` the sun's (none when shadows are off).
    const FrameBatches& build(const RenderScene& scene, const RenderSettings& settings, const Frustum& view,
                              const std::optional<Frustum>& shadowBox);
    const std::vector<InstanceData>& instances() const { return instances_; }
    const FrameBatches& batches() const { return batches_; }

    // The built-in unit cube that particles and gizmo cubes are drawn with.
    const MeshHandle& cubeMesh() const { return cube_; }

  private:
    struct Sphere {
        glm::vec3 center{0.0f};
        float radius = 0.0f;
        glm::vec3 halfSize{0.0f};  // of the mesh's box, for a tighter sphere under non-uniform scale
    };
    struct CachedBounds {
        std::weak_ptr<const Mesh> mesh;
        Sphere sphere;
    };
    struct Key {
        const Mesh* mesh;
        std::uint32_t submesh;
        const Material* material;
        glm::vec2 uvTile;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    // An instance waiting in its group, with the depth it is sorted by along the camera's axis.
    struct Pending {
        float depth;
        InstanceData instance;
    };
    // Pending instances of one opaque batch, gathered before they are laid out contiguously.
    struct Group {
        const MeshHandle* mesh;
        std::uint32_t submesh;
        const Material* material;
        glm::vec2 uvTile;
        std::vector<Pending> instances;
    };

    struct TranslucentItem {
        float depth;  // along the camera's forward axis
        const MeshHandle* mesh;
        std::uint32_t submesh;
        const Material* material;
        glm::vec2 uvTile;
        InstanceData instance;
    };

    Sphere localBounds(const MeshHandle& mesh);
    void addGrouped(std::unordered_map<Key, std::size_t, KeyHash>& index, std::vector<Group>& groups,
                    std::size_t& used, const MeshHandle& mesh, std::uint32_t submesh,
                    const Material* material, glm::vec2 uvTile, const InstanceData& instance, float depth);
    void flush(std::vector<Group>& groups, std::size_t used, std::vector<DrawBatch>& out);

    MeshHandle cube_;
    Material particleMaterial_;
    Material gizmoMaterial_;
    std::unordered_map<const Mesh*, CachedBounds> bounds_;
    std::unordered_map<Key, std::size_t, KeyHash> opaqueIndex_, shadowIndex_, movingIndex_;
    std::vector<Group> opaqueGroups_, shadowGroups_, movingGroups_;
    std::size_t opaqueUsed_ = 0, shadowUsed_ = 0, movingUsed_ = 0;
    std::vector<TranslucentItem> translucent_;
    std::vector<InstanceData> instances_;
    FrameBatches batches_;
    std::uint64_t frame_ = 0;
};

}  // namespace binrun
