/*
 * Gathers a scene's things into groups for the frame, then lays their instances out in one array
 * that the batches refer to by range. build drives it: it updates the still cells, adds cells,
 * loose things, the frame's items, particles and gizmo cubes, then sorts the groups and flushes
 * them. Until the flush a grouped instance is only a depth and an index, so sorting moves no
 * matrices. Still cells and single things share the opaque and still shadow groups.
 */
#include "platform/render/draw_batcher.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "platform/render/mesh_builders.h"

namespace binrun {

std::size_t DrawBatcher::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.mesh);
    h = h * 31 + k.submesh;
    h ^= std::hash<const void*>()(k.material) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h = h * 31 + std::hash<float>()(k.uvTile.x) * 7 + std::hash<float>()(k.uvTile.y);
    return h;
}

// Batches point at cube_ and at these two materials, so the batcher must stay alive and in place
// while its batches are in use.
DrawBatcher::DrawBatcher() : cube_(std::make_shared<Mesh>(makeBox(glm::vec3(1.0f)))) {
    particleMaterial_.emission = 0.6f;
    particleMaterial_.castsShadow = false;
    particleMaterial_.name = "particles";
    gizmoMaterial_.emission = 1.0f;
    gizmoMaterial_.castsShadow = false;
    gizmoMaterial_.name = "gizmos";
}

// Measures a mesh once and remembers the result by address, so a mesh changed in place keeps its
// first sphere. The handle must not be null; addItem and followStill check that beforehand.
DrawBatcher::Sphere DrawBatcher::localBounds(const MeshHandle& mesh) {
    auto it = bounds_.find(mesh.get());
    // A freed mesh's address can come back for a new mesh: the weak handle tells them apart.
    if (it != bounds_.end() && it->second.mesh.lock() == mesh) return it->second.sphere;
    const MeshBounds b = mesh->bounds();
    Sphere s{b.center(), glm::length(b.size()) * 0.5f, b.size() * 0.5f};
    bounds_[mesh.get()] = {mesh, s};
    return s;
}

DrawBatcher::Bounds DrawBatcher::worldBounds(const DrawItem& item) {
    Bounds b;
    b.local = localBounds(item.mesh);
    b.center = glm::vec3(item.model * glm::vec4(b.local.center, 1.0f));
    const glm::vec3 x(item.model[0]), y(item.model[1]), z(item.model[2]);
    b.scale = glm::vec3(glm::length(x), glm::length(y), glm::length(z));
    b.radius = b.local.radius * std::max({b.scale.x, b.scale.y, b.scale.z});
    // Turned and scaled without shear (the city's boxes): the box's own corner, far tighter for a
    // tall building than the sphere scaled by its longest side.
    const float skew = std::abs(glm::dot(x, y)) + std::abs(glm::dot(y, z)) + std::abs(glm::dot(z, x));
    // The limit grows with the scales, as the dot products do, so large and small things are
    // judged alike. A unit cube scaled to (10, 100, 10) goes from radius 86.6 to about 50.5.
    if (skew <= 1e-4f * (b.scale.x * b.scale.y + b.scale.y * b.scale.z + b.scale.z * b.scale.x))
        b.radius = std::min(b.radius, glm::length(b.local.halfSize * b.scale));
    return b;
}

namespace {

// Where a thing's coarse mesh takes over: beyond that many of its half-sizes along the mesh's axes.
float coarseDepth(const Mesh& mesh, glm::vec3 halfSize, glm::vec3 scale) {
    if (!mesh.coarse) return std::numeric_limits<float>::infinity();
    const glm::vec3 size = mesh.coarseAxes * halfSize * scale;
    return mesh.coarseBeyond * std::max({size.x, size.y, size.z});
}

// A still caster's part of the sun's map key. The key is the sum over the casters, so it does not
// depend on the order they are met in (cell by cell or one by one). The thing's own mesh, not the
// coarse one it may draw: crossing the distance where it turns coarse changes nothing the sun's map
// shows, so the map is not redrawn for it.
std::uint64_t casterHash(const Mesh* mesh, const Material* material, std::uint32_t submesh) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    h = (h ^ reinterpret_cast<std::uintptr_t>(mesh)) * 1099511628211ull;
    h = (h ^ (reinterpret_cast<std::uintptr_t>(material) + submesh)) * 1099511628211ull;
    return h;
}

// Goes by the material alone: a particle whose tint has a low alpha is still drawn among the
// opaque batches.
bool isTranslucent(const Material& m) {
    return m.color.a < 0.999f;
}

}  // namespace

// Finds or opens the frame's group for a key. It returns an index because opening a group can grow
// the vector and move the others.
std::size_t DrawBatcher::groupFor(GroupIndex& index, std::vector<Group>& groups, std::size_t& used,
                                  const MeshHandle& mesh, std::uint32_t submesh, const Material* material,
                                  glm::vec2 uvTile) {
    const Key key{mesh.get(), submesh, material, uvTile};
    auto [it, inserted] = index.try_emplace(key, used);
    if (inserted) {
        // Slots past `used` hold groups from earlier frames. Taking one over keeps the room of its
        // instance list, so only the old contents are cleared.
        if (used == groups.size()) groups.push_back({});
        Group& g = groups[used++];
        // Keeps the address of the caller's handle, so callers must pass one that outlasts the
        // frame's batches (in the scene, a mesh, a cell or cube_), not a temporary.
        g.mesh = &mesh;
        g.submesh = submesh;
        g.material = material;
        g.uvTile = uvTile;
        g.instances.clear();
        g.inOrder = true;
    }
    return it->second;
}

// Equal depths count as in order: 5, 8, 8 needs no sort, but a 6 after them clears inOrder.
void DrawBatcher::addPending(Group& group, std::uint32_t instance, float depth) {
    if (!group.instances.empty() && depth < group.instances.back().depth) group.inOrder = false;
    group.instances.push_back({depth, instance});
}

void DrawBatcher::addTo(Group& group, const InstanceData& instance, float depth) {
    addPending(group, static_cast<std::uint32_t>(waiting_.size()), depth);
    waiting_.push_back(instance);
}

// Stores only the address of the instance in its cell. It holds until the flush because cells are
// regrouped in followStill, before any is added. The top bit marks the index as still, which
// leaves 31 bits for the position.
void DrawBatcher::addStillTo(Group& group, const InstanceData& instance, float depth) {
    addPending(group, static_cast<std::uint32_t>(stillWaiting_.size()) | kStill, depth);
    stillWaiting_.push_back(&instance);
}

void DrawBatcher::addGrouped(GroupIndex& index, std::vector<Group>& groups, std::size_t& used,
                             const MeshHandle& mesh, std::uint32_t submesh, const Material* material,
                             glm::vec2 uvTile, const InstanceData& instance, float depth) {
    addTo(groups[groupFor(index, groups, used, mesh, submesh, material, uvTile)], instance, depth);
}

// Copies instances in their present order, so sorting must be finished. Groups of 3 and 2
// instances flushed into an empty array get firstInstance 0 and 3.
void DrawBatcher::flush(std::vector<Group>& groups, std::size_t used, std::vector<DrawBatch>& out) {
    for (std::size_t i = 0; i < used; ++i) {
        Group& g = groups[i];
        DrawBatch b;
        b.mesh = g.mesh;
        b.submesh = g.submesh;
        b.material = g.material;
        b.uvTile = g.uvTile;
        b.firstInstance = static_cast<std::uint32_t>(instances_.size());
        b.instanceCount = static_cast<std::uint32_t>(g.instances.size());
        // 0x80000005 has kStill set and reads stillWaiting_[5]; a plain 5 reads waiting_[5].
        for (const Pending& p : g.instances)
            instances_.push_back(p.instance & kStill ? *stillWaiting_[p.instance & ~kStill]
                                                     : waiting_[p.instance]);
        out.push_back(b);
    }
}

void DrawBatcher::addItem(const DrawItem& item, const FrameView& frame) {
    if (!item.mesh || item.materials.empty()) return;
    const Bounds b = worldBounds(item);
    const glm::vec3 center = b.center;
    const float radius = b.radius;
    // Along the camera's axis, as the fog thickens: whatever is cut off has faded out first.
    const float depth = glm::dot(center - frame.eye, frame.forward);
    // With a draw distance of 500, a thing at depth 520 with radius 30 stays, as its near side is
    // in range. The test comes before the shadow box's, so what is dropped here casts no shadow
    // either.
    if (depth - radius > frame.settings.drawDistance) return;
    const Mesh& full = *item.mesh;
    const bool coarse = depth > coarseDepth(full, b.local.halfSize, b.scale);
    const MeshHandle& mesh = coarse ? full.coarse : item.mesh;
    const bool seen = frame.view.intersectsSphere(center, radius);
    const bool castsInBox =
        item.castShadows && frame.shadowBox && frame.shadowBox->intersectsSphere(center, radius);
    // Being in the sun's box is enough to go on: the shadow of a thing out of sight may fall
    // within sight.
    if (!seen && !castsInBox) return;

    const InstanceData instance{item.model, glm::vec4(1.0f)};
    // Opaque things are drawn in the order their bounds end away from the camera: small things by
    // their centre, the ground and other vast flat things late, under what stands on them.
    const float farEnd = depth + radius;
    const std::size_t submeshes = std::min(item.mesh->submeshCount(), item.materials.size());
    for (std::size_t s = 0; s < submeshes; ++s) {
        const Material* material = item.materials[s].get();
        if (!material) continue;
        const auto sub = static_cast<std::uint32_t>(s);
        const bool translucent = isTranslucent(*material);
        if (castsInBox && material->castsShadow && !translucent) {
            // Tiling is zeroed for shadows, so things that differ only in it share a batch. Moving
            // casters are not summed into stillKey_, so their motion leaves the still casters' key
            // alone.
            if (item.moving) {
                addGrouped(movingIndex_, movingGroups_, movingUsed_, mesh, sub, material, glm::vec2(0.0f),
                           instance, depth);
            } else {
                addGrouped(shadowIndex_, shadowGroups_, shadowUsed_, mesh, sub, material, glm::vec2(0.0f),
                           instance, depth);
                stillKey_ += casterHash(item.mesh.get(), material, sub);
            }
        }
        if (!seen) continue;
        if (translucent)
            translucent_.push_back({depth, &mesh, sub, material, item.uvTile, instance});
        else
            addGrouped(opaqueIndex_, opaqueGroups_, opaqueUsed_, mesh, sub, material, item.uvTile, instance,
                       farEnd);
    }
}

// Brings cells_, places_ and loose_ in step with the scene's still slots. It must run before cells
// are added to the frame, since regrouping replaces the instances that stillWaiting_ would point
// to.
void DrawBatcher::followStill(const StillItems& still) {
    changed_.clear();
    if (still.id() != stillId_ || !still.changedSince(stillSeen_, changed_)) {
        // Another list (or one whose log no longer reaches back): every slot placed afresh.
        cells_.clear();
        cellAt_.clear();
        places_.clear();
        loose_.clear();
        changed_.clear();
        for (std::uint32_t slot = 0; slot < still.slots().size(); ++slot) changed_.push_back(slot);
        stillId_ = still.id();
    }
    stillSeen_ = still.changes();
    stillStats_.regroupedCells = 0;
    if (changed_.empty()) return;
    // A slot may come twice (freed, then given to another thing): each time it is taken out and put
    // where its present item belongs.
    for (const std::uint32_t slot : changed_) {
        unplace(slot);
        const DrawItem& item = still.slots()[slot];
        if (item.mesh && !item.materials.empty()) place(slot, item);
    }
    // Regrouping waits until every changed slot is placed, so a cell touched by ten changes is
    // rebuilt once.
    for (Cell& cell : cells_)
        if (cell.dirty) {
            regroup(cell, still);
            ++stillStats_.regroupedCells;
        }
}

// Files a slot in loose_ or in the cell under its centre and records where, so unplace needs no
// search. The slot must have been unplaced first, or it would be listed twice.
void DrawBatcher::place(std::uint32_t slot, const DrawItem& item) {
    if (slot >= places_.size()) places_.resize(slot + 1);
    Place& p = places_[slot];
    const Bounds b = worldBounds(item);
    // The radius is compared, not the width: a thing of radius 40 goes in a cell though it is 80
    // across. Members can reach outside the cell's square, so regroup measures the cell's sphere
    // from them.
    if (b.radius > kCellSize) {
        p = {kLoose, static_cast<std::uint32_t>(loose_.size())};
        loose_.push_back(slot);
        return;
    }
    // Rounds down, not towards zero: x = -10 falls in column -1, where a plain cast would put it
    // in column 0 beside x = 10.
    const auto gx = static_cast<std::int64_t>(std::floor(b.center.x / kCellSize));
    const auto gz = static_cast<std::int64_t>(std::floor(b.center.z / kCellSize));
    // The mask keeps a negative gz out of the upper half: gx 1 and gz -1 give 0x1ffffffff. A cell
    // that empties later keeps its index, so cellAt_ and places_ stay valid.
    auto [it, added] = cellAt_.try_emplace((gx << 32) ^ (gz & 0xffffffffll), cells_.size());
    if (added) cells_.emplace_back();
    Cell& cell = cells_[it->second];
    p = {static_cast<std::int32_t>(it->second), static_cast<std::uint32_t>(cell.members.size())};
    cell.members.push_back(slot);
    cell.dirty = true;
}

// Does nothing for a slot that was never placed or is already out. The order within a list is not
// kept.
void DrawBatcher::unplace(std::uint32_t slot) {
    if (slot >= places_.size() || places_[slot].cell == kNowhere) return;
    const Place p = places_[slot];
    places_[slot].cell = kNowhere;
    std::vector<std::uint32_t>& list = p.cell == kLoose ? loose_ : cells_[p.cell].members;
    // Swapped with the last one, whose place follows.
    list[p.index] = list.back();
    list.pop_back();
    // Removing slot 7 from [7, 9, 4] leaves [4, 9], and slot 4's index becomes 0. If the removed
    // slot was the last, nothing has moved.
    if (p.index < list.size()) places_[list[p.index]].index = p.index;
    if (p.cell != kLoose) cells_[p.cell].dirty = true;
}

// Rebuilds a cell's groups and sphere from its members' present items. Transforms and material
// pointers are copied here, so a changed item shows only after followStill has marked its cell; a
// material's own alpha and castsShadow are read each frame.
void DrawBatcher::regroup(Cell& cell, const StillItems& still) {
    cell.dirty = false;
    cell.groups.clear();
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const std::uint32_t slot : cell.members) {
        const DrawItem& item = still.slots()[slot];
        const Bounds b = worldBounds(item);
        lo = glm::min(lo, b.center - glm::vec3(b.radius));
        hi = glm::max(hi, b.center + glm::vec3(b.radius));
        const float coarseBeyond = coarseDepth(*item.mesh, b.local.halfSize, b.scale);
        const std::size_t submeshes = std::min(item.mesh->submeshCount(), item.materials.size());
        for (std::size_t s = 0; s < submeshes; ++s) {
            const Material* material = item.materials[s].get();
            if (!material) continue;
            const auto sub = static_cast<std::uint32_t>(s);
            auto g = std::find_if(cell.groups.begin(), cell.groups.end(), [&](const StillGroup& x) {
                return x.mesh == item.mesh && x.submesh == sub && x.material == material &&
                       x.uvTile == item.uvTile;
            });
            if (g == cell.groups.end()) {
                // A new group has frame 0, while frame_ is at least 1 during a build, so
                // addStillCell looks up its batches before using them.
                g = cell.groups.insert(cell.groups.end(), StillGroup{});
                g->mesh = item.mesh;
                g->submesh = sub;
                g->material = material;
                g->uvTile = item.uvTile;
                // Both start from the first instance, since the default 0 would hold coarseMin
                // down for good.
                g->coarseMin = g->coarseMax = coarseBeyond;
            }
            g->coarseMin = std::min(g->coarseMin, coarseBeyond);
            g->coarseMax = std::max(g->coarseMax, coarseBeyond);
            g->instances.push_back({b.center, b.radius, coarseBeyond,
                                    casterHash(item.mesh.get(), material, sub), item.castShadows,
                                    InstanceData{item.model, glm::vec4(1.0f)}});
        }
    }
    // A sphere round every member's.
    cell.center = cell.members.empty() ? glm::vec3(0.0f) : (lo + hi) * 0.5f;
    // For an empty cell lo and hi still hold their extreme starting values, hence the zero sphere.
    cell.radius = cell.members.empty() ? 0.0f : glm::length(hi - lo) * 0.5f;
}

void DrawBatcher::addStillCell(Cell& cell, const SeenCell& at, const FrameView& frame) {
    const float drawDistance = frame.settings.drawDistance;
    // Every member's depth less its radius is within the cell's depth plus its radius.
    const bool allNearEnough = at.depth + cell.radius <= drawDistance;
    // With a draw distance of 500, a cell at depth 440 with radius 50 needs no distance test; at
    // depth 470 its members are tested one by one.
    const bool oneByOne =
        !allNearEnough || at.seen == Frustum::Overlap::Partly || at.inBox == Frustum::Overlap::Partly;
    for (StillGroup& g : cell.groups) {
        const Material& material = *g.material;
        const bool translucent = isTranslucent(material);  // read each frame: a fade changes it
        const bool casts = at.inBox != Frustum::Overlap::Outside && material.castsShadow && !translucent;
        if (g.frame != frame_) {  // the frame's groups, found once a frame
            g.frame = frame_;
            // Index 0 is the full mesh and 1 the coarse one, or the full one again where there is
            // none. These lookups can open groups that stay empty.
            for (int c = 0; c < 2; ++c) {
                const MeshHandle& mesh = c && g.mesh->coarse ? g.mesh->coarse : g.mesh;
                g.opaque[c] =
                    groupFor(opaqueIndex_, opaqueGroups_, opaqueUsed_, mesh, g.submesh, g.material, g.uvTile);
                g.shadow[c] = casts ? groupFor(shadowIndex_, shadowGroups_, shadowUsed_, mesh, g.submesh,
                                               g.material, glm::vec2(0.0f))
                                    : 0;
            }
        }
        // Coarse for all, for none, or thing by thing.
        const bool allCoarse = at.depth - cell.radius > g.coarseMax;
        // With coarse depths from 400 to 450, a cell of radius 40 is all full up to depth 360, all
        // coarse past 490, and tested thing by thing between.
        const bool noneCoarse = at.depth + cell.radius <= g.coarseMin;
        const bool coarseOneByOne = !allCoarse && !noneCoarse;
        for (const StillInstance& s : g.instances) {
            float depth = at.depth;
            bool seen = at.seen != Frustum::Overlap::Outside, inBox = casts && s.castsShadow;
            bool coarse = allCoarse;
            // A translucent thing needs its own depth for the far-to-near order, even when its
            // whole cell is in view.
            if (oneByOne || coarseOneByOne || translucent) {
                depth = glm::dot(s.center - frame.eye, frame.forward);
                if (depth - s.radius > drawDistance) continue;
                if (at.seen == Frustum::Overlap::Partly)
                    seen = frame.view.intersectsSphere(s.center, s.radius);
                if (inBox && at.inBox == Frustum::Overlap::Partly)
                    inBox = frame.shadowBox->intersectsSphere(s.center, s.radius);
                coarse = depth > s.coarseBeyond;
                ++stillStats_.testedOneByOne;
            }
            const int c = coarse ? 1 : 0;
            if (inBox) {
                addStillTo(shadowGroups_[g.shadow[c]], s.instance, depth);
                stillKey_ += s.casterHash;
            }
            if (!seen) continue;
            // The coarse handle exists when c is 1, as coarseBeyond is infinite without one.
            // Opaque instances take the cell's depth, not their own: cells arrive near to far, so
            // their groups stay in order without a sort.
            if (translucent)
                translucent_.push_back(
                    {depth, c ? &g.mesh->coarse : &g.mesh, g.submesh, g.material, g.uvTile, s.instance});
            else
                addStillTo(opaqueGroups_[g.opaque[c]], s.instance, at.depth);
        }
    }
}

// The result is overwritten by the next call, and its batches point at meshes and materials of the
// scene, which must stay alive while they are used.
const FrameBatches& DrawBatcher::build(const RenderScene& scene, const RenderSettings& settings,
                                       const Frustum& view, const std::optional<Frustum>& shadowBox) {
    instances_.clear();
    waiting_.clear();
    stillWaiting_.clear();
    batches_.opaque.clear();
    batches_.translucent.clear();
    batches_.shadowCasters.clear();
    batches_.movingCasters.clear();
    opaqueIndex_.clear();
    shadowIndex_.clear();
    movingIndex_.clear();
    translucent_.clear();
    // The groups themselves are kept for their lists' room. Counters and index maps must be reset
    // together, or an old index would name a group not yet reopened.
    opaqueUsed_ = shadowUsed_ = movingUsed_ = 0;
    stillKey_ = 1469598103934665603ull;
    // Forget the bounds of freed meshes now and then.
    if (++frame_ % 600 == 0)
        std::erase_if(bounds_, [](const auto& entry) { return entry.second.mesh.expired(); });

    const glm::vec3 eye = scene.camera.position;
    const glm::vec3 forward = scene.camera.forward();
    const FrameView frame{settings, view, shadowBox, eye, forward};

    // The still things: whole cells culled, the rest laid out cell by cell, near to far.
    followStill(scene.still);
    stillStats_.cells = stillStats_.culledCells = stillStats_.testedOneByOne = 0;
    stillStats_.loose = loose_.size();
    seenCells_.clear();
    for (std::uint32_t i = 0; i < cells_.size(); ++i) {
        const Cell& cell = cells_[i];
        if (cell.members.empty()) continue;
        ++stillStats_.cells;
        const float depth = glm::dot(cell.center - eye, forward);
        const Frustum::Overlap seen = view.overlap(cell.center, cell.radius);
        const Frustum::Overlap inBox =
            shadowBox ? shadowBox->overlap(cell.center, cell.radius) : Frustum::Overlap::Outside;
        // A cell out of view is kept if it touches the sun's box, but one past the draw distance
        // is dropped regardless.
        if (depth - cell.radius > settings.drawDistance ||
            (seen == Frustum::Overlap::Outside && inBox == Frustum::Overlap::Outside)) {
            ++stillStats_.culledCells;
            continue;
        }
        seenCells_.push_back({depth, i, seen, inBox});
    }
    std::sort(seenCells_.begin(), seenCells_.end(),
              [](const SeenCell& a, const SeenCell& b) { return a.depth < b.depth; });
    for (const SeenCell& at : seenCells_) addStillCell(cells_[at.cell], at, frame);
    for (const std::uint32_t slot : loose_) addItem(scene.still.slots()[slot], frame);
    stillStats_.testedOneByOne += loose_.size();

    for (const DrawItem& item : scene.items) addItem(item, frame);

    for (const ParticleEffect* effect : scene.particles) {
        if (!effect) continue;
        const ParticleSettings& ps = effect->settings();
        for (const Particle& p : effect->particles()) {
            const float size = p.sizeAt(ps.size);
            // `size` is the cube's side but serves as the sphere's radius: the corners lie only
            // 0.87 of a side from the centre, so none is cut off.
            if (size <= 0.0f || !view.intersectsSphere(p.position, size)) continue;
            const InstanceData instance{
                glm::scale(glm::translate(glm::mat4(1.0f), p.position), glm::vec3(size)), ps.color};
            addGrouped(opaqueIndex_, opaqueGroups_, opaqueUsed_, cube_, 0, &particleMaterial_,
                       glm::vec2(0.0f), instance, glm::dot(p.position - eye, forward));
        }
    }
    if (settings.showGizmos) {
        for (const GizmoCube& cube : scene.gizmoCubes) {
            // Gizmo cubes are added without a view test, and their alpha is replaced by 1.
            const InstanceData instance{glm::scale(glm::translate(glm::mat4(1.0f), cube.center), cube.size),
                                        glm::vec4(glm::vec3(cube.color), 1.0f)};
            addGrouped(opaqueIndex_, opaqueGroups_, opaqueUsed_, cube_, 0, &gizmoMaterial_, glm::vec2(0.0f),
                       instance, glm::dot(cube.center - eye, forward));
        }
    }

    // Near to far, within and between batches: the depth test then throws away hidden pixels before
    // they are shaded. Still cells came near to far already; a group is sorted only when something
    // taken alone came in out of order.
    auto nearer = [](const Pending& a, const Pending& b) { return a.depth < b.depth; };
    // Groups a still cell looked up but gave nothing (all of it culled, or none of it coarse) go.
    auto filled = [](const Group& g) { return !g.instances.empty(); };
    // Must follow the last add, since moving groups outdates the stored group indexes, and precede
    // the sort below, which reads instances.front(). Groups [A, empty, B] become A, B with 2 used.
    opaqueUsed_ = static_cast<std::size_t>(
        std::stable_partition(opaqueGroups_.begin(),
                              opaqueGroups_.begin() + static_cast<std::ptrdiff_t>(opaqueUsed_), filled) -
        opaqueGroups_.begin());
    shadowUsed_ = static_cast<std::size_t>(
        std::stable_partition(shadowGroups_.begin(),
                              shadowGroups_.begin() + static_cast<std::ptrdiff_t>(shadowUsed_), filled) -
        shadowGroups_.begin());
    for (std::size_t i = 0; i < opaqueUsed_; ++i)
        if (!opaqueGroups_[i].inOrder)
            std::stable_sort(opaqueGroups_[i].instances.begin(), opaqueGroups_[i].instances.end(), nearer);
    // Each group's first instance is its nearest by now, so it can stand for the group.
    std::stable_sort(
        opaqueGroups_.begin(), opaqueGroups_.begin() + static_cast<std::ptrdiff_t>(opaqueUsed_),
        [&](const Group& a, const Group& b) { return nearer(a.instances.front(), b.instances.front()); });
    flush(opaqueGroups_, opaqueUsed_, batches_.opaque);
    flush(shadowGroups_, shadowUsed_, batches_.shadowCasters);
    // Moving groups need no sifting: addItem opens one only to put an instance in it at once.
    flush(movingGroups_, movingUsed_, batches_.movingCasters);
    batches_.stillCastersKey = stillKey_;
    std::stable_sort(translucent_.begin(), translucent_.end(),
                     [](const TranslucentItem& a, const TranslucentItem& b) { return a.depth > b.depth; });
    // Each item gets a batch of its own, so different meshes can alternate by depth. Their
    // instances land after all the grouped ones.
    for (const TranslucentItem& t : translucent_) {
        batches_.translucent.push_back(
            {t.mesh, t.submesh, t.material, t.uvTile, static_cast<std::uint32_t>(instances_.size()), 1});
        instances_.push_back(t.instance);
    }
    return batches_;
}

}  // namespace binrun
