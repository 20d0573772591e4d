#include "platform/render/render_system.h"

#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vector_relational.hpp>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"

namespace binrun {

RenderSystem::RenderSystem(std::string assetsDir) : materials_(std::move(assetsDir)) {}

std::string RenderSystem::defaultAssetsDir() {
    if (std::filesystem::exists("assets/materials.json")) return "assets";
    return std::string(BINRUN_SOURCE_DIR) + "/assets";
}

RenderSystem& RenderSystem::of(Engine& engine) {
    if (RenderSystem* r = engine.system<RenderSystem>()) return *r;
    return engine.addSystem(std::make_unique<RenderSystem>(defaultAssetsDir()));
}

void RenderSystem::addDebugLine(glm::vec3 from, glm::vec3 to, glm::vec4 color) {
    pendingDebugLines_.push_back({from, to, color});
}
void RenderSystem::addGizmoLine(glm::vec3 from, glm::vec3 to, glm::vec4 color) {
    pendingGizmoLines_.push_back({from, to, color});
}
void RenderSystem::addGizmoCube(glm::vec3 center, glm::vec3 size, glm::vec4 color) {
    pendingGizmoCubes_.push_back({center, size, color});
}

RenderSettings RenderSystem::frameSettings() const {
    RenderSettings s = settings_;
    // No sun's shadow switched on, or nothing to cast one (menus): no shadow map at all.
    if (!sunShadows_ || scene_.items.empty()) s.shadows = false;
    return s;
}

RenderSystem::Drawn& RenderSystem::drawnFor(const MeshRenderer& renderer) {
    // A second of frames: a bin set down, a door at rest, or a truck parked joins the still shadows then.
    constexpr std::uint64_t kStillAfter = 60;
    const std::uint64_t version = renderer.gameObject().transformVersion();
    auto [it, first] = drawn_.try_emplace(renderer.id().serial);
    Drawn& d = it->second;
    // Seen for the first time: standing where the scene put it.
    if (first || d.transformVersion != version) {
        if (!first) d.movedFrame = builds_;
        d.transformVersion = version;
        d.mesh.reset();  // the model (and a tiled mesh made for the object's size) is made again
    }
    d.seenFrame = builds_;
    d.moving = d.movedFrame != 0 && d.movedFrame + kStillAfter > builds_;
    return d;
}

void RenderSystem::findDrawn(Engine& engine) {
    if (foundIn_ == &engine && foundVersion_ == engine.sceneVersion()) return;
    foundIn_ = &engine;
    foundVersion_ = engine.sceneVersion();
    lights_ = engine.findObjectsOfType<Light>();
    renderers_ = engine.findObjectsOfType<MeshRenderer>();
    particleSystems_ = engine.findObjectsOfType<ParticleSystem>();
}

const RenderScene& RenderSystem::buildScene(Engine& engine) {
    ++builds_;
    findDrawn(engine);
    if (builds_ % 600 == 0)
        std::erase_if(drawn_, [&](const auto& e) { return e.second.seenFrame + 600 < builds_; });
    if (!problemLogged_) {
        problemLogged_ = true;
        if (const std::string& p = materials_.problem(); !p.empty()) engine.log().line(p);
    }
    // Lines and cubes survive a rebuild within the frame (a screenshot after the frame's drawing).
    std::vector<LineSegment> debugLines = std::move(scene_.debugLines),
                             gizmoLines = std::move(scene_.gizmoLines);
    std::vector<GizmoCube> gizmoCubes = std::move(scene_.gizmoCubes);
    scene_.clear();
    scene_.debugLines = std::move(debugLines);
    scene_.gizmoLines = std::move(gizmoLines);
    scene_.gizmoCubes = std::move(gizmoCubes);

    if (Camera* camera = Camera::main(); camera && camera->isActiveAndEnabled())
        scene_.camera = camera->view();

    scene_.sun = SunLight{};
    sunShadows_ = true;
    for (Light* light : lights_) {
        if (!light->enabled()) continue;
        // Full daylight (white at intensity 1) is a little under 1 so that sun and sky add up to white.
        constexpr float kDaylight = 0.74f;
        scene_.sun.direction = light->gameObject().forward();
        scene_.sun.color = glm::vec3(light->color.r, light->color.g, light->color.b) *
                           std::max(0.0f, light->intensity) * kDaylight;
        sunShadows_ = light->shadows;
        break;
    }

    for (MeshRenderer* r : renderers_) {
        if (!r->enabled()) continue;
        MeshHandle base = r->meshHandle();
        if (!base || r->slots().drawn().empty()) continue;
        Drawn& d = drawnFor(*r);
        // The renderer's own tiling, else the one its first material's picture is painted for.
        const MaterialHandle& first = r->slots().drawn().front();
        const Texture* picture = first ? first->mainTexture.get() : nullptr;
        glm::vec2 tile = r->uvTile;
        if (tile.x <= 0.0f || tile.y <= 0.0f) tile = picture ? picture->tileMetres : glm::vec2(0.0f);
        const bool twoSlots = r->slots().drawn().size() >= 2;
        // Only a renderer that moved or changed what it draws is made again; the rest draw as before.
        if (!d.mesh || d.base != base || d.tile != tile || d.twoSlots != twoSlots) {
            GameObject& o = r->gameObject();
            d.base = base;
            d.tile = tile;
            d.twoSlots = twoSlots;
            d.mesh = base;
            d.model = o.localToWorld();
            d.uvTile = glm::vec2(0.0f);
            const glm::vec3 size = o.lossyScale();
            const bool unitShape = r->mesh == "box" || r->mesh == "plane";
            if (tile.x > 0.0f && tile.y > 0.0f && unitShape &&
                glm::all(glm::greaterThan(glm::abs(size), glm::vec3(1e-4f)))) {
                // The unit shape as it is, the picture repeated by the shader: one draw for every
                // building of the material.
                d.uvTile = tile;
            } else if (tile.x > 0.0f && tile.y > 0.0f) {
                // Flat to nothing along an axis: the faces' sizes cannot be read from the model, so
                // the mesh is built at the object's size.
                if (std::abs(size.x * size.y * size.z) > 1e-9f || r->mesh == "plane") {
                    const glm::vec3 safe = glm::max(glm::abs(size), glm::vec3(1e-4f));
                    if (MeshHandle tiled = meshes_.tiled(r->mesh, size, tile, twoSlots)) {
                        d.mesh = std::move(tiled);
                        d.model = d.model * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f) / safe);
                    }
                }
            }
        }
        scene_.draw(d.mesh, r->slots().drawn(), d.model, r->castShadows, d.moving, d.uvTile);
    }
    for (ParticleSystem* p : particleSystems_)
        if (p->enabled() && p->isPlaying()) scene_.drawParticles(p->effect());
    return scene_;
}

void RenderSystem::draw(Engine& engine) {
    if (settings_.showGizmos) engine.drawGizmos();
    scene_.debugLines = std::move(pendingDebugLines_);
    scene_.gizmoLines = std::move(pendingGizmoLines_);
    scene_.gizmoCubes = std::move(pendingGizmoCubes_);
    pendingDebugLines_.clear();
    pendingGizmoLines_.clear();
    pendingGizmoCubes_.clear();
    if (drawing_) buildScene(engine);
}

}  // namespace binrun
