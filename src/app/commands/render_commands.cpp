// The console's render commands: a screenshot drawn offscreen, the debug view, and a camera put
// where the developer looks from.

#include <cmath>
#include <memory>

#include "app/commands/commands.h"
#include "app/console.h"
#include "app/game_app.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#if BINRUN_DESKTOP
#include "platform/backend/desktop/frame_drawer.h"
#include "platform/backend/desktop/window.h"
#include "platform/render/png_file.h"
#include "platform/ui/ui_system.h"
#endif

namespace binrun {
namespace {

#if BINRUN_DESKTOP

// A hidden offscreen window and its drawer, made on the first screenshot and kept for the next ones.
struct OffscreenCanvas {
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<FrameDrawer> drawer;
    int width = 0, height = 0;

    ~OffscreenCanvas() { close(); }
    void close() {
        drawer.reset();  // GL objects first, while their context lives
        window.reset();
    }
    std::string open(GameApp& app, int w, int h) {
        if (window && w == width && h == height) return "";
        close();
        WindowOpen opened = DesktopWindow::openOffscreen(w, h);
        if (!opened.window) return "cannot draw offscreen: " + opened.error;
        window = std::move(opened.window);
        Log& log = app.log();
        FrameDrawerCreate d =
            FrameDrawer::create(RenderSystem::defaultAssetsDir(), FrameDrawer::defaultFontDir(),
                                [&log](const std::string& line) { log.line(line); });
        if (!d.drawer) {
            window.reset();
            return "cannot draw offscreen: " + d.error;
        }
        drawer = std::move(d.drawer);
        width = w;
        height = h;
        return "";
    }
};

ConsoleResult screenshot(Console& console, OffscreenCanvas& canvas, const ConsoleArgs& a) {
    long long w = 1280, h = 720;
    if ((a.words.size() != 1 && a.words.size() != 3) ||
        (a.words.size() == 3 && (!parseInteger(a.words[1], w) || !parseInteger(a.words[2], h))))
        return ConsoleResult::fail("usage: screenshot FILE.png [W H]");
    if (w < 16 || h < 16 || w > 8192 || h > 8192)
        return ConsoleResult::fail("screenshot size: whole pixels from 16 to 8192");
    const std::string& path = a.words[0];
    if (path.size() < 5 || path.substr(path.size() - 4) != ".png")
        return ConsoleResult::fail("screenshot: the file name must end in .png");
    GameApp& app = console.app();
    if (std::string err = canvas.open(app, static_cast<int>(w), static_cast<int>(h)); !err.empty())
        return ConsoleResult::fail(err);
    const PixelSize size = canvas.window->drawableSize();
    // Drawn at the picture's size; the console's pointers keep the screen they had.
    UiSystem* ui = app.engine().system<UiSystem>();
    const int screenW = ui ? ui->settings().screenWidth : 0;
    const int screenH = ui ? ui->settings().screenHeight : 0;
    canvas.drawer->draw(app.engine(), size.width, size.height);
    if (ui && (screenW != size.width || screenH != size.height)) {
        ui->setScreenSize(screenW, screenH);
        ui->refresh();
    }
    const PixelImage shot = GlRenderer::screenshot(size.width, size.height);
    canvas.window->present();
    if (std::string err = writePng(path, shot); !err.empty()) return ConsoleResult::fail(err);
    return {json{{"file", path}, {"width", size.width}, {"height", size.height}}, ""};
}
#endif

ConsoleResult debugview(Console& console, const ConsoleArgs& a) {
    RenderSystem& r = RenderSystem::of(console.app().engine());
    if (a.words.size() > 1 || (a.words.size() == 1 && a.words[0] != "on" && a.words[0] != "off"))
        return ConsoleResult::fail("usage: debugview [on|off]");
    if (a.words.size() == 1) r.setDebugView(a.words[0] == "on");
    return {r.debugView(), ""};
}

ConsoleResult camera(Console& console, const ConsoleArgs& a) {
    double v[6];
    bool ok = a.words.size() == 6;
    for (size_t i = 0; ok && i < 6; ++i) ok = parseNumber(a.words[i], v[i]);
    if (!ok) return ConsoleResult::fail("usage: camera X Y Z TX TY TZ");
    const glm::vec3 eye(v[0], v[1], v[2]), target(v[3], v[4], v[5]);
    if (glm::length(target - eye) < 1e-4f) return ConsoleResult::fail("camera: the target is the eye");
    Camera* cam = Camera::main();
    if (!cam) {
        GameObject* o = console.app().engine().createObject("DebugCamera");
        o->tag = "MainCamera";
        cam = o->addComponent<Camera>();
    }
    GameObject& o = cam->gameObject();
    o.setPosition(eye);
    const glm::vec3 dir = glm::normalize(target - eye);
    o.lookAt(target, std::abs(dir.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
    return {pathOf(&o), ""};
}

}  // namespace

// screenshot: draws the game as it stands (world and UI) and saves it; in a headless run it is drawn
// offscreen (SDL's offscreen driver), 1280 x 720 by default. The canvas is kept for the next one.
// camera: a "DebugCamera" tagged "MainCamera" is made when the scene has no main camera.
void addRenderCommands(Console& c) {
#if BINRUN_DESKTOP
    auto canvas = std::make_shared<OffscreenCanvas>();
    c.add("screenshot", "screenshot FILE.png [W H]   draw the game now and save the picture",
          Console::Handler([&c, canvas](const ConsoleArgs& a) { return screenshot(c, *canvas, a); }));
#else
    c.add("screenshot", "screenshot FILE.png [W H]   (this headless-only build cannot draw)",
          Console::Handler([](const ConsoleArgs&) {
              return ConsoleResult::fail(
                  "screenshot: this build has no renderer (built with BINRUN_DESKTOP=OFF)");
          }));
#endif
    c.add("debugview", "debugview [on|off]          read or switch the debug view (lines, gizmos)",
          debugview);
    c.add("camera", "camera X Y Z TX TY TZ       put the main camera at X Y Z looking at TX TY TZ", camera);
}

}  // namespace binrun
