#pragma once
// RenderSystem: the engine system that turns the scene's render components into a RenderScene.
// It owns the mesh and material libraries, the quality settings and the debug view. In its draw hook
// (after every onLateUpdate) it takes the frame's debug lines and gizmos and, when a window draws
// (`setDrawing(true)`), fills the RenderScene from:
//   - the Camera on the object tagged "MainCamera" (the previous view is kept when there is none),
//   - the first active Light (the sun; its `shadows` switch turns the frame's shadows off),
//   - every active, enabled MeshRenderer and ParticleSystem; a renderer whose object moved in the last
//     second is marked moving (its shadow is drawn every frame, still ones' are reused).
// Renderers standing still are kept in the scene's still items, so the standing city costs a frame
// nothing: the system hears of moves from the engine (a move watcher marking the renderers' objects),
// of renderers switched on or off and given other materials from the renderers, and of everything
// else (components added or destroyed, objects switched on or off, a field written from the console)
// from the scene's version. Only the renderers that moved or changed are looked at again.
// Headless runs skip the filling; `buildScene` fills it on demand (screenshots).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/color.h"
#include "platform/core/engine_system.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_scene.h"
#include "platform/render/render_settings.h"

namespace binrun {

class Light;
class ParticleSystem;

class RenderSystem : public EngineSystem {
  public:
    // `assetsDir` holds materials.json and sprites/.
    explicit RenderSystem(std::string assetsDir);

    // The engine's render system; one reading the repository's assets is added when it has none.
    static RenderSystem& of(Engine& engine);
    static std::string defaultAssetsDir();

    MeshLibrary& meshes() { return meshes_; }
    MaterialLibrary& materials() { return materials_; }
    RenderSettings& settings() { return settings_; }
    const RenderSettings& settings() const { return settings_; }

    // The debug view (F3): debug lines and gizmos are drawn while it is on.
    bool debugView() const { return settings_.showDebugLines; }
    void setDebugView(bool on) { settings_.showDebugLines = settings_.showGizmos = on; }

    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }

    // Fills the scene from the components now. The scene points into the renderers: draw it before
    // the next frame.
    const RenderScene& buildScene(Engine& engine);
    const RenderScene& scene() const { return scene_; }
    // The frame's settings: the quality settings with the sun's shadow switch applied.
    RenderSettings frameSettings() const;

    // Debug drawing for this frame (see debug.h): kept until the next frame's draw hook.
    void addDebugLine(glm::vec3 from, glm::vec3 to, glm::vec4 color);
    void addGizmoLine(glm::vec3 from, glm::vec3 to, glm::vec4 color);
    void addGizmoCube(glm::vec3 center, glm::vec3 size, glm::vec4 color);
    void setGizmoColor(const Color& c) { gizmoColor_ = c; }
    const Color& gizmoColor() const { return gizmoColor_; }

    void draw(Engine& engine) override;

    // For MeshRenderer: it was switched on or off or given other materials.
    void rendererChanged(const MeshRenderer& renderer);

  private:
    // What each renderer was last drawn with: its mesh (a tiled one made for a flat object's size) and
    // model matrix, made again only when the object moves or the mesh, tiling or slots change; when
    // it last moved, to tell the shadows of moving things from still ones; and where it is kept.
    struct Drawn {
        MeshRenderer* renderer = nullptr;  // while the scene lists it
        std::uint64_t listedIn = 0;        // the last listing of the scene's renderers that held it
        std::uint64_t movedFrame = 0;
        bool moving = false;
        bool looked = false;  // in looked_: drawn as the frame's own item until it has stood still
        StillItems::Slot still = kNotStill;
        MeshHandle base, mesh;
        glm::vec2 tile{0.0f};
        bool twoSlots = false;
        bool tiled = false;      // the mesh is built at the object's size (scaled back by the model)
        glm::vec2 uvTile{0.0f};  // repeated by the shader (see DrawItem::uvTile)
    };
    static constexpr StillItems::Slot kNotStill = ~StillItems::Slot{0};
    // The scene's lights, renderers and particle systems, looked for again only when the engine's
    // scene changes (a walk over every component, the frame's largest cost of its own otherwise).
    void findDrawn(Engine& engine);
    // The renderer is to be looked at again this frame (it moved or changed): out of the still items.
    void lookAgain(std::uint64_t serial);
    // Draws a looked-at renderer as the frame's own item, or keeps it still; false when it is done with.
    bool drawLooked(Drawn& d);
    void forgetAll();

    MeshLibrary meshes_;
    MaterialLibrary materials_;
    RenderSettings settings_;
    RenderScene scene_;
    bool drawing_ = false;
    bool sunShadows_ = true;
    bool problemLogged_ = false;
    Color gizmoColor_{1, 1, 1, 1};
    // Lines and cubes asked for since the last draw hook; the scene holds the last frame's.
    std::vector<LineSegment> pendingDebugLines_, pendingGizmoLines_;
    std::vector<GizmoCube> pendingGizmoCubes_;
    std::unordered_map<std::uint64_t, Drawn> drawn_;  // by the renderer's serial
    std::uint64_t builds_ = 0;
    Engine* foundIn_ = nullptr;
    std::uint64_t foundVersion_ = 0;
    std::uint64_t listings_ = 0;
    int moveWatcher_ = -1;
    std::vector<GameObject*> moved_;
    std::vector<std::uint64_t> changed_;  // serials of renderers that told of a change
    std::vector<std::uint64_t> looked_;   // serials drawn as the frame's own items
    std::vector<Light*> lights_;
    std::vector<std::uint64_t> rendererSerials_;  // the last listing
    std::vector<ParticleSystem*> particleSystems_;
};

}  // namespace binrun
