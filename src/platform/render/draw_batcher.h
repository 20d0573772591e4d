#pragma once
// Turns a RenderScene into instanced batches, backend-independent: throws away what is beyond the draw
// distance (along the camera's axis, as the fog thickens) or outside the view (or, for the shadow pass,
// outside the sun's shadow box), groups the rest by mesh, submesh and material so the city's thousands of
// boxes cost a handful of draw calls, and adds the particles and gizmo cubes as instances of a built-in cube.
// Opaque batches and the instances in them run near to far (by where each thing's bounds end, so the ground
// comes after what stands on it); translucent surfaces get one batch per item, sorted far to near.
// The scene's still items are kept grouped between frames in cells of the ground (kCellSize square):
// a change regroups only the cells it touched, and a frame culls whole cells, testing things one by
// one only in cells across the view's edge or the draw distance, and lays out the cells near to far.
// Things too big for a cell (the ground, long roads) and the frame's own items are taken one by one.
// The batches are made again every frame; the allocations are kept.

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

    static constexpr float kCellSize = 48.0f;  // metres; things wider than this are taken one by one
    // What the last build did with the scene's still items.
    struct StillStats {
        std::size_t cells = 0;           // holding something
        std::size_t loose = 0;           // things too big for a cell
        std::size_t regroupedCells = 0;  // cells grouped again for changes since the build before
        std::size_t culledCells = 0;     // cells out of sight (and out of the sun's box) as a whole
        std::size_t testedOneByOne = 0;  // things tested alone: in cells across an edge, or loose
    };
    const StillStats& stillStats() const { return stillStats_; }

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
    // An instance waiting in its group, with the depth it is sorted by along the camera's axis: a still
    // thing's by its place in `stillWaiting_` (kStill set), any other's in `waiting_`. Small, because
    // each group keeps its list's room from frame to frame and a group's place is taken by another
    // batch the next frame: the room is the largest any batch had.
    struct Pending {
        float depth;
        std::uint32_t instance;
    };
    static constexpr std::uint32_t kStill = 0x80000000u;
    // Pending instances of one opaque batch, gathered before they are laid out contiguously.
    struct Group {
        const MeshHandle* mesh;
        std::uint32_t submesh;
        const Material* material;
        glm::vec2 uvTile;
        std::vector<Pending> instances;
        bool inOrder = true;  // the instances came near to far: no sort needed
    };
    using GroupIndex = std::unordered_map<Key, std::size_t, KeyHash>;

    // A still thing's submesh, placed once, with what culling it needs.
    struct StillInstance {
        glm::vec3 center;
        float radius;
        float coarseBeyond;  // depth where its mesh's coarse one takes over (infinite: none)
        std::uint64_t casterHash;
        bool castsShadow;
        InstanceData instance;
    };
    // A cell's still things of one mesh, submesh, material and tiling.
    struct StillGroup {
        MeshHandle mesh;
        std::uint32_t submesh = 0;
        const Material* material = nullptr;  // kept alive by the scene's still items
        glm::vec2 uvTile{0.0f};
        float coarseMin = 0.0f, coarseMax = 0.0f;  // of the instances' coarseBeyond
        std::vector<StillInstance> instances;
        // The frame's groups its instances go to, full and coarse, found once a frame.
        std::uint64_t frame = 0;
        std::size_t opaque[2] = {0, 0}, shadow[2] = {0, 0};
    };
    struct Cell {
        std::vector<std::uint32_t> members;  // still slots
        std::vector<StillGroup> groups;
        glm::vec3 center{0.0f};
        float radius = 0.0f;
        bool dirty = false;
    };
    struct Place {
        std::int32_t cell = kNowhere;  // or kLoose
        std::uint32_t index = 0;       // in the cell's members (or loose_)
    };
    static constexpr std::int32_t kNowhere = -1, kLoose = -2;
    struct SeenCell {
        float depth;
        std::uint32_t cell;
        Frustum::Overlap seen, inBox;
    };
    struct Bounds {
        glm::vec3 center;
        float radius;
        Sphere local;
        glm::vec3 scale;
    };
    // What a frame knows while it lays things out.
    struct FrameView {
        const RenderSettings& settings;
        const Frustum& view;
        const std::optional<Frustum>& shadowBox;
        glm::vec3 eye, forward;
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
    Bounds worldBounds(const DrawItem& item);
    std::size_t groupFor(GroupIndex& index, std::vector<Group>& groups, std::size_t& used,
                         const MeshHandle& mesh, std::uint32_t submesh, const Material* material,
                         glm::vec2 uvTile);
    void addTo(Group& group, const InstanceData& instance, float depth);
    // A still thing's instance, which stays where it is in its cell for the frame.
    void addStillTo(Group& group, const InstanceData& instance, float depth);
    static void addPending(Group& group, std::uint32_t instance, float depth);
    void addGrouped(GroupIndex& index, std::vector<Group>& groups, std::size_t& used, const MeshHandle& mesh,
                    std::uint32_t submesh, const Material* material, glm::vec2 uvTile,
                    const InstanceData& instance, float depth);
    void flush(std::vector<Group>& groups, std::size_t used, std::vector<DrawBatch>& out);
    // One thing taken alone: culled, its coarse mesh picked, added to the frame's groups.
    void addItem(const DrawItem& item, const FrameView& frame);

    // Keeping the still items' cells up to date with the scene's.
    void followStill(const StillItems& still);
    void place(std::uint32_t slot, const DrawItem& item);
    void unplace(std::uint32_t slot);
    void regroup(Cell& cell, const StillItems& still);
    void addStillCell(Cell& cell, const SeenCell& seen, const FrameView& frame);

    MeshHandle cube_;
    Material particleMaterial_;
    Material gizmoMaterial_;
    std::unordered_map<const Mesh*, CachedBounds> bounds_;
    GroupIndex opaqueIndex_, shadowIndex_, movingIndex_;
    std::vector<Group> opaqueGroups_, shadowGroups_, movingGroups_;
    std::size_t opaqueUsed_ = 0, shadowUsed_ = 0, movingUsed_ = 0;
    std::vector<TranslucentItem> translucent_;
    std::vector<InstanceData> waiting_;              // the frame's grouped instances as they came
    std::vector<const InstanceData*> stillWaiting_;  // and the still things', in their cells
    std::vector<InstanceData> instances_;
    FrameBatches batches_;
    std::uint64_t frame_ = 0;
    std::uint64_t stillKey_ = 0;  // the frame's FrameBatches::stillCastersKey, as it is summed

    std::uint64_t stillId_ = 0, stillSeen_ = 0;  // the still items followed, and up to which change
    std::vector<Cell> cells_;
    std::unordered_map<std::int64_t, std::uint32_t> cellAt_;  // by the cell's grid coordinates
    std::vector<Place> places_;                               // by still slot
    std::vector<std::uint32_t> loose_;                        // still slots too big for a cell
    std::vector<std::uint32_t> changed_;
    std::vector<SeenCell> seenCells_;
    StillStats stillStats_;
};

}  // namespace binrun
