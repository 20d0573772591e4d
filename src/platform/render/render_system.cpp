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

namespace {

// What a tiled mesh built at an object's size is scaled back by: the object's scale, kept off zero.
glm::vec3 tiledScale(glm::vec3 size) {
    return glm::max(glm::abs(size), glm::vec3(1e-4f));
}

}  // namespace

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
    if (!sunShadows_ || (scene_.items.empty() && scene_.still.size() == 0)) s.shadows = false;
    return s;
}

void RenderSystem::rendererChanged(const MeshRenderer& renderer) {
    if (moveWatcher_ >= 0) changed_.push_back(renderer.id().serial);
}

void RenderSystem::forgetAll() {
    drawn_.clear();
    looked_.clear();
    changed_.clear();
    scene_.still.clear();
    moveWatcher_ = -1;
}

void RenderSystem::lookAgain(std::uint64_t serial) {
    auto it = drawn_.find(serial);
    if (it == drawn_.end() || !it->second.renderer) return;
    Drawn& d = it->second;
    if (d.still != kNotStill) {
        scene_.still.remove(d.still);
        d.still = kNotStill;
    }
    if (!d.looked) {
        d.looked = true;
        looked_.push_back(serial);
    }
}

void RenderSystem::findDrawn(Engine& engine) {
    if (foundIn_ != &engine) {
        forgetAll();
        foundIn_ = &engine;
        foundVersion_ = engine.sceneVersion() - 1;
    }
    // The engine lists the renderers' objects (marked below) that moved, those moved with a parent too
    // (the truck's parts with its body).
    if (moveWatcher_ < 0) moveWatcher_ = engine.addMoveWatcher(Engine::Watch::MarkedObjects);
    if (foundVersion_ == engine.sceneVersion()) return;
    foundVersion_ = engine.sceneVersion();
    lights_ = engine.findObjectsOfType<Light>();
    std::vector<MeshRenderer*> listed = engine.findObjectsOfType<MeshRenderer>();
    // Nearly every renderer of a scene comes to stand still: room for all of them at once.
    scene_.still.reserve(listed.size());
    const std::uint64_t listing = ++listings_;
    for (MeshRenderer* r : listed) {
        Drawn& d = drawn_[r->id().serial];
        d.listedIn = listing;
        if (d.renderer == r) continue;
        // New to the scene, or back in it: marked for moves, drawn fresh.
        d.renderer = r;
        d.mesh.reset();
        engine.watchMoves(moveWatcher_, r->gameObject(), true);
        lookAgain(r->id().serial);
    }
    // Those gone (destroyed, or their object switched off) leave the still items.
    for (const std::uint64_t serial : rendererSerials_) {
        auto it = drawn_.find(serial);
        if (it == drawn_.end() || it->second.listedIn == listing) continue;
        if (it->second.still != kNotStill) scene_.still.remove(it->second.still);
        drawn_.erase(it);
    }
    std::erase_if(looked_, [&](std::uint64_t serial) { return !drawn_.contains(serial); });
    rendererSerials_.clear();
    for (MeshRenderer* r : listed) rendererSerials_.push_back(r->id().serial);
    particleSystems_ = engine.findObjectsOfType<ParticleSystem>();
}

bool RenderSystem::drawLooked(Drawn& d) {
    // A second of frames: a bin set down, a door at rest, or a truck parked joins the still ones then.
    constexpr std::uint64_t kStillAfter = 60;
    MeshRenderer* r = d.renderer;
    if (!r || !r->enabled()) return false;  // switched on again, it says so
    MeshHandle base = r->meshHandle();
    if (!base || r->slots().drawn().empty()) return false;
    d.moving = d.movedFrame != 0 && d.movedFrame + kStillAfter > builds_;
    // The renderer's own tiling, else the one its first material's picture is painted for.
    const MaterialHandle& first = r->slots().drawn().front();
    const Texture* picture = first ? first->mainTexture.get() : nullptr;
    glm::vec2 tile = r->uvTile();
    if (tile.x <= 0.0f || tile.y <= 0.0f) tile = picture ? picture->tileMetres : glm::vec2(0.0f);
    const bool twoSlots = r->slots().drawn().size() >= 2;
    GameObject& o = r->gameObject();
    // Only a renderer that moved or changed what it draws is made again.
    if (!d.mesh || d.base != base || d.tile != tile || d.twoSlots != twoSlots) {
        d.base = base;
        d.tile = tile;
        d.twoSlots = twoSlots;
        d.mesh = base;
        d.tiled = false;
        d.uvTile = glm::vec2(0.0f);
        const glm::vec3 size = o.lossyScale();
        const bool unitShape = r->mesh() == "box" || r->mesh() == "plane";
        if (tile.x > 0.0f && tile.y > 0.0f && unitShape &&
            glm::all(glm::greaterThan(glm::abs(size), glm::vec3(1e-4f)))) {
            // The unit shape as it is, the picture repeated by the shader: one draw for every
            // building of the material.
            d.uvTile = tile;
        } else if (tile.x > 0.0f && tile.y > 0.0f) {
            // Flat to nothing along an axis: the faces' sizes cannot be read from the model, so
            // the mesh is built at the object's size.
            if (std::abs(size.x * size.y * size.z) > 1e-9f || r->mesh() == "plane") {
                if (MeshHandle tiled = meshes_.tiled(r->mesh(), size, tile, twoSlots)) {
                    d.mesh = std::move(tiled);
                    d.tiled = true;
                }
            }
        }
    }
    // The model is made afresh (not kept: the still items hold it): the object has not moved since
    // the mesh was chosen, or the mesh would have been let go.
    glm::mat4 model = o.localToWorld();
    if (d.tiled) model = model * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f) / tiledScale(o.lossyScale()));
    const DrawItem item{d.mesh, r->slots().drawn(), model, r->castShadows(), d.moving, d.uvTile};
    if (d.moving) {
        scene_.items.push_back(item);
        return true;
    }
    d.still = scene_.still.add(item);
    return false;
}

const RenderScene& RenderSystem::buildScene(Engine& engine) {
    ++builds_;
    findDrawn(engine);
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

    // Moved or changed renderers are looked at again; the rest stand in the still items as they were.
    moved_.clear();
    engine.takeMoved(moveWatcher_, moved_);
    for (GameObject* o : moved_)
        for (const auto& c : o->components())
            if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) {
                auto it = drawn_.find(r->id().serial);
                if (it == drawn_.end()) continue;
                it->second.movedFrame = builds_;
                it->second.mesh.reset();  // the model is made again
                lookAgain(r->id().serial);
            }
    for (std::uint64_t serial : changed_) lookAgain(serial);
    changed_.clear();
    std::erase_if(looked_, [&](std::uint64_t serial) {
        Drawn& d = drawn_.find(serial)->second;
        d.looked = drawLooked(d);
        return !d.looked;
    });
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
