#include "platform/backend/desktop/window.h"

#include <GLES3/gl3.h>
#include <malloc.h>

#include <cstring>

namespace binrun {
namespace {

// glibc raises its mmap threshold to the size of each large block freed (up to 32 MiB), and its
// trim threshold to twice that: after the first decoded picture or parsed scene is let go, every
// later block up to that size (pictures, font atlases, scene text, the driver's buffers) comes from
// the heap and stays there, and the heap's top is handed back only when twice that is free. With
// fixed thresholds, blocks of 128 KiB and more are mapped on their own and go back to the system
// when freed, and the heap's top goes back above 4 MiB free (a smaller trim threshold would trim
// and regrow it every frame). No block that large is made each frame (a run's page faults do not
// grow with its frames), so the frame pays nothing; a window's peak is ~1 MiB lower. Set before
// the driver starts its threads.
void keepLargeBlocksReturnable() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
}

}  // namespace

WindowOpen DesktopWindow::openOffscreen(int width, int height) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.hidden = true;
    ws.vsync = false;
    ws.resizable = false;
    WindowOpen opened = open(ws);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return opened;
}

WindowOpen DesktopWindow::open(const WindowSettings& settings) {
    keepLargeBlocksReturnable();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return {nullptr, std::string("cannot start SDL video: ") + SDL_GetError()};
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    const char* driver = SDL_GetCurrentVideoDriver();
    w->offscreen_ = driver && std::strcmp(driver, "offscreen") == 0;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth buffer: the 3D pass has its own, and a window without one lets llvmpipe draw the
    // stretch of the 3D picture on its fast path for rectangles.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.width, settings.height, flags);
    if (!w->window_) return {nullptr, std::string("cannot open the window: ") + SDL_GetError()};
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_)
        return {nullptr, std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError()};
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // Late swaps tear rather than stall where the driver allows it; otherwise plain vsync.
    if (settings.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!settings.vsync) SDL_GL_SetSwapInterval(0);
    w->fullscreen_ = settings.fullscreen;
    return {std::move(w), {}};
}

DesktopWindow::~DesktopWindow() {
    if (inFlight_) glDeleteSync(inFlight_);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize DesktopWindow::drawableSize() const {
    PixelSize size;
    SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
    return size;
}

std::string DesktopWindow::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return std::string("cannot switch fullscreen: ") + SDL_GetError();
    fullscreen_ = on;
    return {};
}

void DesktopWindow::present() {
    // The offscreen driver swaps at once: without a wait, frames pile up in the driver and memory
    // grows without bound. The wait is for the frame before this one, so this frame's drawing (the
    // stretch and the UI) runs on the driver's threads while the next frame's logic and 3D submission
    // run here: one frame in flight.
    if (offscreen_) {
        if (inFlight_) {
            while (glClientWaitSync(inFlight_, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) ==
                   GL_TIMEOUT_EXPIRED) {
            }
            glDeleteSync(inFlight_);
        }
        inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }
    SDL_GL_SwapWindow(window_);
}

WindowEvents DesktopWindow::pumpEvents() {
    WindowEvents events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || e.type == SDL_APP_TERMINATING) events.quit = true;
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    events.resized = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    events.minimised = true;
                    events.why = "window minimised";
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    if (minimised_) events.restored = true, events.why = "window restored";
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    events.quit = true;
                    break;
                default:
                    break;
            }
        }
        if (e.type == SDL_APP_WILLENTERBACKGROUND) {
            events.minimised = true;
            events.why = "will enter background";
            minimised_ = true;
        }
        if (e.type == SDL_APP_DIDENTERFOREGROUND) {
            events.restored = true;
            events.why = "did enter foreground";
            minimised_ = false;
        }
        if (e.type == SDL_APP_LOWMEMORY) events.lowMemory = true;
        if (forwarder_) forwarder_(e);
    }
    return events;
}

}  // namespace binrun
