#include "app/engine_setup.h"

#include <filesystem>

#include "app/game_app.h"
#include "platform/anim/animation_system.h"
#include "platform/audio/audio_host.h"
#if BINRUN_DESKTOP
#include "platform/backend/desktop/openal_backend.h"
#endif
#include "platform/core/atomic_file.h"
#include "platform/physics/physics_system.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_kit.h"

namespace binrun {

void setUpEngineSystems(GameApp& app) {
    const std::string assets = std::string(BINRUN_SOURCE_DIR) + "/assets";
    // Physics steps the world inside each fixed step; the kit makes its settings at the end of a frame.
    PhysicsSystem& physics = app.engine().addSystem(std::make_unique<PhysicsSystem>());
    // Mesh colliders take the very triangles the renderer draws (the truck, bins and trees too).
    physics.setMeshSource([](GameObject& object, std::string& error) -> std::optional<MeshShape> {
        const MeshRenderer* renderer = object.getComponent<MeshRenderer>();
        if (!renderer) return meshFromMeshRenderer(object, error);
        const MeshHandle mesh = renderer->meshHandle();
        if (!mesh) {
            error = "no mesh \"" + renderer->mesh() + "\" to take the triangles from";
            return std::nullopt;
        }
        return MeshShape{mesh->positions, mesh->indices};
    });
    app.engine().addSystem(std::make_unique<VehicleKit>());
    // Characters are posed and their IK solved in the IK pass, after the update and before drawing.
    app.engine().addSystem(std::make_unique<AnimationSystem>());
    // Headless runs keep exact audio state and play nothing; the window plays through OpenAL, or
    // silently (with one log line) when there is no sound device.
    std::unique_ptr<AudioBackend> backend;
#if BINRUN_DESKTOP
    if (!app.options().headless) {
        OpenAlBackend::Opened opened = OpenAlBackend::openOrSilent();
        for (const std::string& line : opened.libraryLines) app.log().detail("audio library: " + line);
        if (!opened.message.empty()) app.log().line(opened.message);
        backend = std::move(opened.backend);
    }
#endif
    app.engine().addSystem(std::make_unique<AudioHost>(std::move(backend), assets));
    // Headless the screen is 1280 x 720; the window tells the UI its own size.
    UiSettings ui;
    ui.spritesDir = assets + "/sprites";
    app.engine().addSystem(std::make_unique<UiSystem>(app.engine(), ui));
    // Rendering fills its scene only while a window (or a screenshot) draws.
    app.engine().addSystem(std::make_unique<RenderSystem>(RenderSystem::defaultAssetsDir()));
    // The player's own controls: a first start writes the defaults for them to edit; a bad file is
    // reported and left as it is. Tests keep to memory.
    const std::string controls = app.dataDir() + "/input.json";
    InputMap& map = app.engine().input().map();
    std::error_code ec;
    if (!app.options().memoryStore && !std::filesystem::exists(controls, ec) && !ec) {
        const std::string written =
            writeFileAtomically(controls, nlohmann::json{{"bindings", map.toJson()}}.dump(2) + "\n");
        if (!written.empty()) app.log().line(written + "; using the default controls");
    }
    if (std::string problem = map.loadFile(controls); !problem.empty()) app.log().line(problem);
}

}  // namespace binrun
