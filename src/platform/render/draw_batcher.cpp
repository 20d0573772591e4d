#include "platform/render/draw_batcher.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_builders.h"

namespace binrun {

std::size_t DrawBatcher::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.mesh);
    h = h * 31 + k.submesh;
    h ^= std::hash<const void*>()(k.material) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h = h * 31 + std::hash<float>()(k.uvTile.x) * 7 + std::hash<float>()(k.uvTile.y);
    return h;
}

DrawBatcher::DrawBatcher() : cube_(std::make_shared<Mesh>(makeBox(glm::vec3(1.0f)))) {
    particleMaterial_.emission = 0.6f;
    particleMaterial_.castsShadow = false;
    particleMaterial_.name = "particles";
    gizmoMaterial_.emission = 1.0f;
    gizmoMaterial_.castsShadow = false;
    gizmoMaterial_.name = "gizmos";
}

DrawBatcher::Sphere DrawBatcher::localBounds(const MeshHandle& mesh) {
    auto it = bounds_.find(mesh.get());
    // A freed mesh's address can come back for a new mesh: the weak handle tells them apart.
    if (it != bounds_.end() && it->second.mesh.lock() == mesh) return it->second.sphere;
    const MeshBounds b = mesh->bounds();
    Sphere s{b.center(), glm::length(b.size()) * 0.5f, b.size() * 0.5f};
    bounds_[mesh.get()] = {mesh, s};
    return s;
}

void DrawBatcher::addGrouped(std::unordered_map<Key, std::size_t, KeyHash>& index, std::vector<Group>& groups,
                             std::size_t& used, const MeshHandle& mesh, std::uint32_t submesh,
                             const Material* material, glm::vec2 uvTile, const InstanceData& instance,
                             float depth) {
    const Key key{mesh.get(), submesh, material, uvTile};
    auto [it, inserted] = index.try_emplace(key, used);
    if (inserted) {
        if (used == groups.size()) groups.push_back({});
        Group& g = groups[used++];
        g.mesh = &mesh;
        g.submesh = submesh;
        g.material = material;
        g.uvTile = uvTile;
        g.instances.clear();
    }
    groups[it->second].instances.push_back({depth, instance});
}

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
        for (const Pending& p : g.instances) instances_.push_back(p.instance);
        out.push_back(b);
    }
}

const FrameBatches& DrawBatcher::build(const RenderScene& scene, const RenderSettings& settings,
                                       const Frustum& view, const std::optional<Frustum>& shadowBox) {
    instances_.clear();
    batches_.opaque.clear();
    batches_.translucent.clear();
    batches_.shadowCasters.clear();
    batches_.movingCasters.clear();
    opaqueIndex_.clear();
    shadowIndex_.clear();
    movingIndex_.clear();
    translucent_.clear();
    opaqueUsed_ = shadowUsed_ = movingUsed_ = 0;
    std::uint64_t stillKey = 1469598103934665603ull;  // FNV-1a over what each still caster draws
    auto mix = [&stillKey](std::uint64_t v) { stillKey = (stillKey ^ v) * 1099511628211ull; };
    // Forget the bounds of freed meshes now and then.
    if (++frame_ % 600 == 0)
        std::erase_if(bounds_, [](const auto& entry) { return entry.second.mesh.expired(); });

    const glm::vec3 eye = scene.camera.position;
    const glm::vec3 forward = scene.camera.forward();

    for (const DrawItem& item : scene.items) {
        if (!item.mesh || item.materials.empty()) continue;
        const Sphere local = localBounds(item.mesh);
        const glm::vec3 center = glm::vec3(item.model * glm::vec4(local.center, 1.0f));
        const glm::vec3 x(item.model[0]), y(item.model[1]), z(item.model[2]);
        const glm::vec3 scale(glm::length(x), glm::length(y), glm::length(z));
        float radius = local.radius * std::max({scale.x, scale.y, scale.z});
        // Turned and scaled without shear (the city's boxes): the box's own corner, far tighter for a
        // tall building than the sphere scaled by its longest side.
        const float skew = std::abs(glm::dot(x, y)) + std::abs(glm::dot(y, z)) + std::abs(glm::dot(z, x));
        if (skew <= 1e-4f * (scale.x * scale.y + scale.y * scale.z + scale.z * scale.x))
            radius = std::min(radius, glm::length(local.halfSize * scale));
        // Along the camera's axis, as the fog thickens: whatever is cut off has faded out first.
        const float depth = glm::dot(center - eye, forward);
        if (depth - radius > settings.drawDistance) continue;
        const Mesh& full = *item.mesh;
        const glm::vec3 coarseSize = full.coarseAxes * local.halfSize * scale;
        const bool coarse =
            full.coarse && depth > full.coarseBeyond * std::max({coarseSize.x, coarseSize.y, coarseSize.z});
        const MeshHandle& mesh = coarse ? full.coarse : item.mesh;
        const bool seen = view.intersectsSphere(center, radius);
        const bool castsInBox = item.castShadows && shadowBox && shadowBox->intersectsSphere(center, radius);
        if (!seen && !castsInBox) continue;

        const InstanceData instance{item.model, glm::vec4(1.0f)};
        // Opaque things are drawn in the order their bounds end away from the camera: small things by
        // their centre, the ground and other vast flat things late, under what stands on them.
        const float farEnd = depth + radius;
        const std::size_t submeshes = std::min(item.mesh->submeshCount(), item.materials.size());
        for (std::size_t s = 0; s < submeshes; ++s) {
            const Material* material = item.materials[s].get();
            if (!material) continue;
            const auto sub = static_cast<std::uint32_t>(s);
            const bool isTranslucent = material->color.a < 0.999f;
            if (castsInBox && material->castsShadow && !isTranslucent) {
                if (item.moving) {
                    addGrouped(movingIndex_, movingGroups_, movingUsed_, mesh, sub, material, glm::vec2(0.0f),
                               instance, depth);
                } else {
                    addGrouped(shadowIndex_, shadowGroups_, shadowUsed_, mesh, sub, material, glm::vec2(0.0f),
                               instance, depth);
                    // The thing's own mesh, not the coarse one it may draw: crossing the distance
                    // where it turns coarse changes nothing the sun's map shows, so it is not redrawn.
                    mix(reinterpret_cast<std::uintptr_t>(item.mesh.get()));
                    mix(reinterpret_cast<std::uintptr_t>(material) + sub);
                }
            }
            if (!seen) continue;
            if (isTranslucent)
                translucent_.push_back({depth, &mesh, sub, material, item.uvTile, instance});
            else
                addGrouped(opaqueIndex_, opaqueGroups_, opaqueUsed_, mesh, sub, material, item.uvTile,
                           instance, farEnd);
        }
    }

    for (const ParticleEffect* effect : scene.particles) {
        if (!effect) continue;
        const ParticleSettings& ps = effect->settings();
        for (const Particle& p : effect->particles()) {
            const float size = p.sizeAt(ps.size);
            if (size <= 0.0f || !view.intersectsSphere(p.position, size)) continue;
            const InstanceData instance{
                glm::scale(glm::translate(glm::mat4(1.0f), p.position), glm::vec3(size)), ps.color};
            addGrouped(opaqueIndex_, opaqueGroups_, opaqueUsed_, cube_, 0, &particleMaterial_,
                       glm::vec2(0.0f), instance, glm::dot(p.position - eye, forward));
        }
    }
    if (settings.showGizmos) {
        for (const GizmoCube& cube : scene.gizmoCubes) {
            const InstanceData instance{glm::scale(glm::translate(glm::mat4(1.0f), cube.center), cube.size),
                                        glm::vec4(glm::vec3(cube.color), 1.0f)};
            addGrouped(opaqueIndex_, opaqueGroups_, opaqueUsed_, cube_, 0, &gizmoMaterial_, glm::vec2(0.0f),
                       instance, glm::dot(cube.center - eye, forward));
        }
    }

    // Near to far, within and between batches: the depth test then throws away hidden pixels before
    // they are shaded.
    auto nearer = [](const Pending& a, const Pending& b) { return a.depth < b.depth; };
    for (std::size_t i = 0; i < opaqueUsed_; ++i)
        std::sort(opaqueGroups_[i].instances.begin(), opaqueGroups_[i].instances.end(), nearer);
    std::sort(
        opaqueGroups_.begin(), opaqueGroups_.begin() + static_cast<std::ptrdiff_t>(opaqueUsed_),
        [&](const Group& a, const Group& b) { return nearer(a.instances.front(), b.instances.front()); });
    flush(opaqueGroups_, opaqueUsed_, batches_.opaque);
    flush(shadowGroups_, shadowUsed_, batches_.shadowCasters);
    flush(movingGroups_, movingUsed_, batches_.movingCasters);
    batches_.stillCastersKey = stillKey;
    std::stable_sort(translucent_.begin(), translucent_.end(),
                     [](const TranslucentItem& a, const TranslucentItem& b) { return a.depth > b.depth; });
    for (const TranslucentItem& t : translucent_) {
        batches_.translucent.push_back(
            {t.mesh, t.submesh, t.material, t.uvTile, static_cast<std::uint32_t>(instances_.size()), 1});
        instances_.push_back(t.instance);
    }
    return batches_;
}

}  // namespace binrun
