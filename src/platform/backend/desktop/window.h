#pragma once
// The desktop window: an SDL2 window with an OpenGL ES 3.0 context (resizable, high-DPI aware, vsync on
// by default, fullscreen on request). SDL's "offscreen" video driver gives the same context with no
// display; nothing paces that driver, so `present` finishes the frame's GL work there itself.
// One window per process: it starts SDL's video subsystem and stops it again.

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace binrun {

struct WindowSettings {
    std::string title = "Bin Run";
    int width = 1280;  // in screen units; the drawable size in pixels may be larger on high-DPI screens
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // tests and screenshots
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

// What one pump of the event queue saw.
struct WindowEvents {
    bool quit = false;       // the window was closed or the system asked the game to quit
    bool resized = false;    // the drawable size changed: read `drawableSize()` again
    bool minimised = false;  // the window went to the task bar (or the app to the background)
    bool restored = false;   // it came back
    bool lowMemory = false;  // the system asked the app to free memory
    std::string why;         // the event behind minimised or restored, for the log
};

class DesktopWindow;

struct WindowOpen {
    std::unique_ptr<DesktopWindow> window;  // none on failure
    std::string error;
};

class DesktopWindow {
  public:
    // Opens the window and makes its GL context current.
    static WindowOpen open(const WindowSettings& settings);
    // A hidden, fixed-size window on SDL's offscreen driver (no display needed), vsync off: for
    // screenshots, smoke tests and benchmarks.
    static WindowOpen openOffscreen(int width, int height);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    PixelSize drawableSize() const;
    bool minimised() const { return minimised_; }
    bool offscreen() const { return offscreen_; }

    // Switches between a desktop-sized fullscreen window and the normal window; returns SDL's message on
    // failure (the window stays as it was).
    std::string setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }

    // Shows the frame drawn since the last call.
    void present();

    // Handles the queued events. Every raw event also goes to the forwarder, if one is set (input lives
    // elsewhere).
    WindowEvents pumpEvents();
    void setEventForwarder(std::function<void(const SDL_Event&)> forwarder) {
        forwarder_ = std::move(forwarder);
    }

    SDL_Window* sdlWindow() const { return window_; }
    SDL_GLContext glContext() const { return context_; }

  private:
    DesktopWindow() = default;

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool offscreen_ = false;
    GLsync inFlight_ = nullptr;  // the last presented frame's fence (offscreen driver)
    bool fullscreen_ = false;
    bool minimised_ = false;
    std::function<void(const SDL_Event&)> forwarder_;
};

}  // namespace binrun
