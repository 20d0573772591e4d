#pragma once
// The game in a window: each step pumps SDL's events (keys into the engine's Input; F11 or alt+enter
// fullscreen, F3 debug view, F12 screenshot into the screenshot folder; keys as the settings name them), runs
// the engine's frame with the real time since the last one, draws the world and the UI and presents (vsync
// paces it). While the window is minimised the game waits for events instead of drawing, and its clock does
// not jump when it comes back.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/desktop/frame_drawer.h"
#include "platform/backend/desktop/window.h"

namespace binrun {

class Engine;

struct DesktopOptions {
    WindowSettings window;
    std::string assetsDir;      // sprites/ for the UI
    std::string fontDir;        // the DejaVu fonts
    std::string screenshotDir;  // where F12 saves
    std::function<void(const std::string&)> log;
    // The loop's own keys, by the game's key names (alt+enter also toggles fullscreen).
    std::string fullscreenKey = "f11";
    std::string debugViewKey = "f3";
    std::string screenshotKey = "f12";
    // Extra SDL events (pointer and touch for the UI, gamepads), after the loop's own handling.
    std::function<void(const SDL_Event&)> onEvent;
    // The window was minimised or the app sent to the background (true), or it came back (false),
    // with what said so; and the system's word that memory is short.
    std::function<void(bool background, const std::string& why)> onBackground;
    std::function<void()> onLowMemory;
};

// Where the time of one frame went, in milliseconds.
struct FrameTimings {
    double logicMs = 0;    // the engine's frame: scripts, physics, audio
    double sceneMs = 0;    // filling the render scene from the components
    double submitMs = 0;   // GL calls for world and UI
    double presentMs = 0;  // waiting for the GPU (llvmpipe draws here) and the swap
    double frameMs = 0;    // from one step's start to the next
};

class DesktopLoop;

struct DesktopLoopOpen {
    std::unique_ptr<DesktopLoop> loop;
    std::string error;
};

class DesktopLoop {
  public:
    static DesktopLoopOpen open(Engine& engine, DesktopOptions options);
    ~DesktopLoop();

    // One frame. False once the player closed the window or the game asked to quit.
    bool step();

    // The next drawn frame is also saved to `path` (PNG); the result is logged.
    void captureNextFrame(const std::string& path) { capturePath_ = path; }
    const std::string& lastCaptureError() const { return captureError_; }

    const FrameTimings& lastFrame() const { return last_; }
    long framesDrawn() const { return framesDrawn_; }
    DesktopWindow& window() { return *window_; }
    FrameDrawer& drawer() { return *drawer_; }

  private:
    DesktopLoop(Engine& engine, DesktopOptions options) : engine_(engine), options_(std::move(options)) {}
    void handleEvent(const SDL_Event& e);
    void toggleFullscreen();
    void log(const std::string& line) const;
    std::vector<std::string> overlay() const;

    Engine& engine_;
    DesktopOptions options_;
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<FrameDrawer> drawer_;
    std::chrono::steady_clock::time_point lastStep_;
    bool clockRunning_ = false;
    FrameTimings last_;
    double smoothedFrameMs_ = 16.7;
    long framesDrawn_ = 0;
    std::string capturePath_;
    std::string captureError_;
    bool screenshotKey_ = false;
};

}  // namespace binrun
