#pragma once
// Draws one whole frame of the game into the current framebuffer: the world from the engine's
// RenderSystem (built from the scene's components just before drawing), then the UI on top. Used by
// the window's loop and by offscreen screenshots alike. Needs the current GL context for its life.

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/desktop/ui_painter.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/pixel_image.h"

namespace binrun {

class Engine;

struct FrameDrawTimes {
    double sceneMs = 0;   // filling the RenderScene from the components
    double submitMs = 0;  // GL calls for the world and the UI (the driver may still be working)
    double uiMs = 0;      // of which the UI
};

class FrameDrawer;

struct FrameDrawerCreate {
    std::unique_ptr<FrameDrawer> drawer;
    std::string error;
};

class FrameDrawer {
  public:
    // `assetsDir` holds sprites/; `fontDir` the DejaVu fonts.
    static FrameDrawerCreate create(const std::string& assetsDir, const std::string& fontDir,
                                    std::function<void(const std::string&)> log);
    static std::string defaultFontDir();

    FrameDrawTimes draw(Engine& engine, int width, int height, const std::vector<std::string>& overlay = {});
    const RenderStats& stats() const { return renderer_->stats(); }

  private:
    FrameDrawer() = default;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<UiPainter> painter_;
    int scenesLoaded_ = 0;  // scene loads seen: the painter keeps the pictures of the scene shown
};

}  // namespace binrun
