#include "platform/backend/desktop/frame_drawer.h"

#include <chrono>

#include "platform/backend/desktop/ui_items.h"
#include "platform/core/engine.h"
#include "platform/core/game_files.h"
#include "platform/core/scene_manager.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_system.h"

namespace binrun {
namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

std::string FrameDrawer::defaultFontDir() {
    // The fonts ship with the game's assets: an installed game (or a phone's package) has them in
    // assets/fonts; a build has its own copy, made when it is configured.
    if (GameFiles::read("assets/fonts/DejaVuSans.ttf").ok()) return "assets/fonts";
    return BINRUN_FONT_DIR;
}

FrameDrawerCreate FrameDrawer::create(const std::string& assetsDir, const std::string& fontDir,
                                      std::function<void(const std::string&)> log) {
    std::unique_ptr<FrameDrawer> d(new FrameDrawer());
    GlRendererCreate r = GlRenderer::create();
    if (!r.renderer) return {nullptr, r.error};
    d->renderer_ = std::move(r.renderer);
    UiPainterCreate p = UiPainter::create(fontDir, assetsDir + "/sprites", std::move(log));
    if (!p.painter) return {nullptr, p.error};
    d->painter_ = std::move(p.painter);
    // The programs drawn from the start are all built by now.
    GlProgram::releaseCompiler();
    return {std::move(d), {}};
}

FrameDrawTimes FrameDrawer::draw(Engine& engine, int width, int height,
                                 const std::vector<std::string>& overlay) {
    FrameDrawTimes times;
    auto t0 = std::chrono::steady_clock::now();
    RenderSystem& render = RenderSystem::of(engine);
    const RenderScene& scene = render.buildScene(engine);
    // The UI is laid out now, for this picture's size (a screenshot may be larger than the screen,
    // and the screen may have changed since the last frame laid it out).
    if (UiSystem* ui = engine.system<UiSystem>()) {
        ui->setScreenSize(width, height);
        ui->refresh();
    }
    const std::vector<UiDrawItem> ui = collectUiItems(engine);
    // A scene has come in: the sprites its first picture does not draw belonged to the last one.
    if (engine.scenes().loadsDone() != scenesLoaded_) {
        scenesLoaded_ = engine.scenes().loadsDone();
        painter_->releaseSpritesNotInNextPaint();
    }
    times.sceneMs = msSince(t0);
    t0 = std::chrono::steady_clock::now();
    renderer_->render(scene, render.frameSettings(), width, height);
    const auto uiStart = std::chrono::steady_clock::now();
    painter_->paint(ui, overlay, width, height);
    times.uiMs = msSince(uiStart);
    times.submitMs = msSince(t0);
    return times;
}

}  // namespace binrun
