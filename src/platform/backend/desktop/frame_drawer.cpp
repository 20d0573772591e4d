#include "platform/backend/desktop/frame_drawer.h"

#include <chrono>

#include "platform/backend/desktop/ui_items.h"
#include "platform/core/engine.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_system.h"

namespace binrun {
namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

std::string FrameDrawer::defaultFontDir() {
    return "/usr/share/fonts/truetype/dejavu";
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
    return {std::move(d), {}};
}

FrameDrawTimes FrameDrawer::draw(Engine& engine, int width, int height,
                                 const std::vector<std::string>& overlay) {
    FrameDrawTimes times;
    auto t0 = std::chrono::steady_clock::now();
    RenderSystem& render = RenderSystem::of(engine);
    const RenderScene& scene = render.buildScene(engine);
    // The UI is laid out for this picture's size (a screenshot may be larger than the screen).
    if (UiSystem* ui = engine.system<UiSystem>();
        ui && (ui->settings().screenWidth != width || ui->settings().screenHeight != height)) {
        ui->setScreenSize(width, height);
        ui->refresh();
    }
    const std::vector<UiDrawItem> ui = collectUiItems(engine);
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
