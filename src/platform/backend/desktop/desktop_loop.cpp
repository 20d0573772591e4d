/*
 * Runs the game in a desktop window, one frame per step() until that returns false. A step pumps
 * window events, which reach handleEvent() through the forwarder set in open() and feed the
 * engine's input, then advances the engine, draws, takes a screenshot if one is due and presents.
 * Key presses for screenshots only raise a flag, which the same thread of control picks up after
 * drawing. The timings gathered along the way feed the debug overlay. Opening also hooks the
 * engine's device to SDL, and the destructor unhooks it, so the engine must outlive the loop.
 */
#include "platform/backend/desktop/desktop_loop.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/backend/desktop/sdl_input.h"
#include "platform/core/engine.h"
#include "platform/render/png_file.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_system.h"

namespace binrun {
namespace {

using Clock = std::chrono::steady_clock;

// Negative when b is earlier than a; the steady clock keeps it unaffected by changes to the system
// time.
double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// "binrun-YYYYMMDD-HHMMSS", local time, without the extension.
std::string timestampedName() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("binrun-") + stamp;
}

}  // namespace

// Builds the loop in stages, window before drawer, because the drawer's GL objects need the
// window's context. A failed stage returns its error and no loop.
DesktopLoopOpen DesktopLoop::open(Engine& engine, DesktopOptions options) {
    std::unique_ptr<DesktopLoop> loop(new DesktopLoop(engine, std::move(options)));
    WindowOpen w = DesktopWindow::open(loop->options_.window);
    if (!w.window) return {nullptr, w.error};
    loop->window_ = std::move(w.window);
    FrameDrawerCreate d =
        FrameDrawer::create(loop->options_.assetsDir, loop->options_.fontDir, loop->options_.log);
    if (!d.drawer) return {nullptr, d.error};
    loop->drawer_ = std::move(d.drawer);
    // Gamepads are a nice extra: without the subsystem the game plays on with keys and touch.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        loop->log(std::string("no gamepads: ") + SDL_GetError());
    // The loop lives on the heap, so this raw pointer stays valid when the unique_ptr is moved out
    // to the caller.
    DesktopLoop* self = loop.get();
    loop->window_->setEventForwarder([self](const SDL_Event& e) { self->handleEvent(e); });
    // In a window the store pages open in the desktop's browser; the device hands over https only.
    engine.device().urlOpener = [self](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) self->log("could not open " + url + ": " + SDL_GetError());
    };
    // The phone's short vibration becomes a short rumble on the gamepads.
    engine.device().vibrator = [] { rumbleGamepads(200); };
    return {std::move(loop), {}};
}

DesktopLoop::~DesktopLoop() {
    // These hooks live in the engine's device; the URL one holds a pointer to this loop and would
    // dangle if left in place.
    engine_.device().urlOpener = nullptr;
    engine_.device().vibrator = nullptr;
    drawer_.reset();  // GL objects go while the context is still there
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void DesktopLoop::log(const std::string& line) const {
    if (options_.log) options_.log(line);
}

void DesktopLoop::toggleFullscreen() {
    if (std::string err = window_->setFullscreen(!window_->fullscreen()); !err.empty()) log(err);
}

void DesktopLoop::handleEvent(const SDL_Event& e) {
    feedKeyboard(e, engine_.input());
    feedGamepad(e, engine_.input());
    {
        // Worked out afresh for each event, so a resize counts at once. The scale takes window
        // units to drawable pixels: a 800-wide window with a 1600-wide drawable gives 2. The max()
        // calls keep a zero-sized window from dividing by zero.
        PointerSpace space;
        const PixelSize drawable = window_->drawableSize();
        int w = 1, h = 1;
        SDL_GetWindowSize(window_->sdlWindow(), &w, &h);
        space.width = static_cast<float>(drawable.width);
        space.height = static_cast<float>(drawable.height);
        space.scaleX = space.width / static_cast<float>(std::max(w, 1));
        space.scaleY = space.height / static_cast<float>(std::max(h, 1));
        feedPointer(e, engine_.input(), engine_.system<UiSystem>(), space);
    }
    // Key repeats are skipped, so holding a key down toggles once instead of flickering.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        const std::string k = keyName(e.key.keysym.sym);
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (k == options_.fullscreenKey || (alt && k == "return")) toggleFullscreen();
        if (k == options_.debugViewKey) {
            RenderSystem& r = RenderSystem::of(engine_);
            r.setDebugView(!r.debugView());
        }
        // Only noted here: the picture can be read once step() has drawn the frame.
        if (k == options_.screenshotKey) screenshotKey_ = true;
    }
    if (options_.onEvent) options_.onEvent(e);
}

std::vector<std::string> DesktopLoop::overlay() const {
    if (!RenderSystem::of(engine_).debugView()) return {};
    char line[160];
    std::vector<std::string> out;
    // The 0.1 ms floor avoids dividing by zero and caps the reading at 10000 fps; a smoothed 20 ms
    // shows as 50 fps.
    std::snprintf(line, sizeof line, "%.0f fps  (%.1f ms a frame)", 1000.0 / std::max(0.1, smoothedFrameMs_),
                  smoothedFrameMs_);
    out.push_back(line);
    // Called after the logic but before the draw, so the logic time is this frame's and the other
    // three are from the frame before.
    std::snprintf(line, sizeof line, "logic %.1f  scene %.1f  submit %.1f  present %.1f ms", last_.logicMs,
                  last_.sceneMs, last_.submitMs, last_.presentMs);
    out.push_back(line);
    const RenderStats& s = drawer_->stats();
    std::snprintf(line, sizeof line, "%d draw calls, %d shadow, %zu instances, %zu triangles", s.drawCalls,
                  s.shadowDrawCalls, s.instances, s.triangles);
    out.push_back(line);
    out.push_back("F3 debug view  F11 fullscreen  F12 screenshot");
    return out;
}

bool DesktopLoop::step() {
    const WindowEvents events = window_->pumpEvents();
    if (events.quit) return false;
    if (events.lowMemory && options_.onLowMemory) options_.onLowMemory();
    if (events.minimised && options_.onBackground) options_.onBackground(true, events.why);
    // A restore followed by another minimise in the same batch of events is not reported as a
    // return to the foreground.
    if (events.restored && !window_->minimised() && options_.onBackground)
        options_.onBackground(false, events.why);
    if (window_->minimised()) {
        // Nothing to show: sleep until something happens, and let the game clock stand still.
        SDL_WaitEventTimeout(nullptr, 250);
        // Makes the next drawn frame count as 1/60 s, not as the whole time spent minimised. The
        // null event above leaves whatever woke the wait in the queue for the next pumpEvents().
        clockRunning_ = false;
        return !engine_.device().quitRequested();
    }

    const Clock::time_point start = Clock::now();
    const PixelSize size = window_->drawableSize();
    // Set before engine_.frame(), so this frame's logic already sees the size it will be drawn at.
    if (UiSystem* ui = engine_.system<UiSystem>()) ui->setScreenSize(size.width, size.height);
    const double realSeconds = clockRunning_ ? msBetween(lastStep_, start) / 1000.0 : 1.0 / 60.0;
    if (clockRunning_) last_.frameMs = msBetween(lastStep_, start);
    // Moves a tenth of the way to the newest time, so one slow frame barely shows: at 16 ms, a 26
    // ms frame gives 17.
    smoothedFrameMs_ += (last_.frameMs - smoothedFrameMs_) * 0.1;
    lastStep_ = start;
    clockRunning_ = true;

    engine_.frame(realSeconds);
    const Clock::time_point logicDone = Clock::now();
    last_.logicMs = msBetween(start, logicDone);

    const FrameDrawTimes draw = drawer_->draw(engine_, size.width, size.height, overlay());
    last_.sceneMs = draw.sceneMs;
    last_.submitMs = draw.submitMs;

    // The name is chosen here, but the capture hangs on capturePath_ alone, so a path that is
    // already set is captured without the key.
    if (screenshotKey_) {
        screenshotKey_ = false;
        std::error_code ec;
        std::filesystem::create_directories(options_.screenshotDir, ec);
        // Two presses within a second get two files, never one overwriting the other.
        const std::string base = options_.screenshotDir + "/" + timestampedName();
        capturePath_ = base + ".png";
        // The error_code overload returns false on an error instead of throwing, which also ends
        // the search. The first clash gets "-2".
        for (int n = 2; std::filesystem::exists(capturePath_, ec); ++n)
            capturePath_ = base + "-" + std::to_string(n) + ".png";
    }
    // Must stay between draw and present, as a buffer swap leaves the back buffer's contents
    // undefined.
    if (!capturePath_.empty()) {
        captureError_ = writePng(capturePath_, GlRenderer::screenshot(size.width, size.height));
        log(captureError_.empty() ? "screenshot saved to " + capturePath_ : captureError_);
        capturePath_.clear();
    }

    const Clock::time_point presentStart = Clock::now();
    window_->present();
    last_.presentMs = msBetween(presentStart, Clock::now());
    // Where the swap does not wait for the display (virtual X servers, some drivers), vsync still
    // means "no faster than the display": sleep off the rest of the refresh instead of burning a core.
    if (options_.window.vsync) {
        SDL_DisplayMode mode;
        const int hz =
            SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
        // Measured from the start of the step, so a swap that did wait leaves nothing to sleep. At
        // 50 Hz with 12.5 ms spent, 7.5 ms are left and the cast sleeps 7.
        const double left = 1000.0 / hz - msBetween(start, Clock::now());
        if (left > 1.0) SDL_Delay(static_cast<Uint32>(left));
    }
    ++framesDrawn_;
    // Checked after presenting, so the frame in which the game asks to quit is still shown.
    return !engine_.device().quitRequested();
}

}  // namespace binrun
