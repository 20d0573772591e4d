#include "app/run_modes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "app/autopilot_run.h"
#include "app/component_registry.h"
#include "app/console.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "level_run/gameController.h"
#include "platform/core/scene_file.h"
#include "platform/render/render_system.h"
#if BINRUN_DESKTOP
#include "platform/backend/desktop/desktop_loop.h"
#endif

namespace binrun {

namespace {

// What keeps a level of a scene from being played: every component of the scene (`all` its objects)
// is asked about each level group of each level controller, active or not.
std::vector<std::string> levelProblems(const std::vector<const GameObject*>& all) {
    std::vector<std::string> out;
    for (const GameObject* o : all) {
        const gameController* level = o->getComponent<gameController>();
        if (!level || !level->levels_objs_toActive) continue;
        const GameObject& groups = *level->levels_objs_toActive;
        for (size_t k = 0; k < groups.childCount(); ++k)
            for (const GameObject* x : all)
                for (const auto& c : x->components())
                    for (std::string& p : c->levelProblems(static_cast<int>(k) + 1, *groups.child(k)))
                        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

int checkScenes(GameApp& app, std::ostream& out) {
    Engine& e = app.engine();
    const auto& list = e.scenes().buildList();
    int bad = 0;
    for (const std::string& problem : checkAllContracts(e.registry())) {
        out << "FAIL contract: " << problem << "\n";
        ++bad;
    }
    if (list.empty()) {
        out << "no scenes: " << e.scenes().folder() << "/build.json lists none or cannot be read\n";
        return 1;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        // Every content of the scene, whatever its condition: each level's objects are checked.
        SceneBuildOptions everything;
        everything.values = e.scenes().values();
        everything.allContent = true;
        SceneBuild b = SceneFile::load(e, e.scenes().scenePath(static_cast<int>(i)), everything);
        if (!b.error.empty()) {
            ++bad;
            std::string lines = b.error;  // one problem a line, indented under the scene's line
            for (size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at + 7))
                lines.replace(at, 1, "\n       ");
            out << "FAIL " << i << " " << lines << "\n";
            continue;
        }
        std::vector<const GameObject*> all;  // every object of the scene, active or not
        for (GameObject* r : b.roots) forEachInTree(*r, [&](const GameObject& o) { all.push_back(&o); });
        std::vector<std::string> problems;  // what components say is wrong with their fields
        for (const GameObject* o : all)
            for (const auto& c : o->components())
                if (std::string p = c->sceneProblem(); !p.empty()) problems.push_back(o->path() + ": " + p);
        for (const std::string& p : levelProblems(all)) problems.push_back(p);
        for (const std::string& problem : problems) out << "FAIL " << i << " " << problem << "\n";
        if (!problems.empty()) ++bad;
        out << (problems.empty() ? "ok   " : "     ") << i << " " << list[i] << " (" << all.size()
            << " objects)\n";
        for (GameObject* r : b.roots) e.discardDetached(r);
    }
    return bad;
}

namespace {

int runHeadless(GameApp& app, const RunOptions& o) {
    if (std::string err = app.loadScene(0); !err.empty()) {
        std::cerr << err << "\n";
        return 1;
    }
    Engine& e = app.engine();
    const bool byTime = o.seconds.has_value();
    const long frames = o.frames.value_or(byTime ? 0 : 600);
    const double until = e.time().time + o.seconds.value_or(0);
    for (long i = 0; (byTime ? e.time().time < until : i < frames) && !e.device().quitRequested(); ++i)
        app.frame();
    std::cout << json{{"scene", e.scenes().activeIndex()},
                      {"frames", e.time().frameCount},
                      {"gameSeconds", e.time().time},
                      {"logLines", e.log().total()}}
                     .dump()
              << "\n";
    return 0;
}

int runConsole(GameApp& app, const RunOptions& o) {
    Console console(app);
    int failed = 0;
    if (o.execFile == "-") {
        failed = console.runScript(std::cin, std::cout);
    } else {
        std::error_code ec;
        if (std::filesystem::is_directory(o.execFile, ec)) {
            std::cerr << "cannot run the console script " << o.execFile << ": it is a folder\n";
            return 2;
        }
        std::ifstream in(o.execFile);
        if (!in) {
            std::cerr << "cannot open the console script " << o.execFile << "\n";
            return 2;
        }
        failed = console.runScript(in, std::cout);
    }
    return o.strict && failed > 0 ? 1 : 0;
}

#if BINRUN_DESKTOP
// Seconds since this process started (from the kernel's record of its start), for start-up timing.
double secondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat"), uptime("/proc/uptime");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    double up = 0;
    uptime >> up;
    const size_t close = text.rfind(')');
    if (close == std::string::npos || up <= 0) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) return up - std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return 0;
}

// The game in a window, from scene 0 as a player starts it. With --screenshot, the frame given by
// --frames (default 1) is saved and the game quits.
int runWindow(GameApp& app, const RunOptions& o) {
    Log& log = app.log();
    const DisplaySettings& ds = app.settings().display;
    RenderSystem& render = RenderSystem::of(app.engine());
    ds.applyTo(render.settings());

    DesktopOptions d;
    d.window.width = ds.width;
    d.window.height = ds.height;
    d.window.fullscreen = ds.fullscreen;
    d.window.vsync = ds.vsync && o.screenshot.empty();  // a screenshot run goes as fast as it can
    d.assetsDir = RenderSystem::defaultAssetsDir();
    d.fontDir = FrameDrawer::defaultFontDir();
    d.screenshotDir = app.dataDir() + "/screenshots";
    d.log = [&log](const std::string& line) { log.line(line); };
    d.fullscreenKey = ds.fullscreenKey;
    d.debugViewKey = ds.debugViewKey;
    d.screenshotKey = ds.screenshotKey;
    d.onBackground = [&app](bool background, const std::string& why) {
        if (background)
            app.enterBackground(why);
        else
            app.enterForeground(why);
    };
    d.onLowMemory = [&app] { app.lowMemory(); };
    DesktopLoopOpen opened = DesktopLoop::open(app.engine(), d);
    if (!opened.loop) {
        std::cerr << "cannot open the game window: " << opened.error
                  << " (binrun --headless runs without one)\n";
        return 1;
    }
    DesktopLoop& loop = *opened.loop;
    Engine& e = app.engine();
    // Everyone starts at scene 0; the attract mode then presses through the menus into run after run.
    std::optional<AttractMode> attract;
    if (o.autopilot) attract.emplace(app, o.level);
    e.scenes().loadScene(0);

    // The run ends after --frames frames or --seconds of game time (with --screenshot: the first frame
    // by default); a screenshot is taken of that last frame.
    const bool byTime = o.seconds.has_value();
    const long frames = o.frames.value_or(o.screenshot.empty() || byTime ? -1 : 1);
    std::set<int> scenesSeen;
    int status = 0;
    bool timeReached = false;
    for (long i = 1;; ++i) {
        // By time, the frame after the one that reached --seconds is the last.
        const bool last = byTime ? timeReached : frames > 0 && i == frames;
        if (last && !o.screenshot.empty()) loop.captureNextFrame(o.screenshot);
        if (!loop.step()) break;
        if (attract) attract->afterFrame();
        timeReached = byTime && e.time().time >= *o.seconds;
        const int scene = e.scenes().activeIndex();
        if (scenesSeen.insert(scene).second) {
            char line[96];
            std::snprintf(line, sizeof line, "scene %d first drawn %.3f s after start", scene,
                          secondsSinceProcessStart());
            log.line(line);
        }
        if (last && !o.screenshot.empty() && !loop.lastCaptureError().empty()) status = 1;
        if (last) break;
    }
    opened.loop.reset();
    app.close();  // every value was committed as it was written; this only closes the record
    return status;
}

#endif

// Whether a window could be shown: a display to open it on, or a video driver the user chose
// (SDL_VIDEODRIVER=offscreen draws with none).
bool displayAvailable() {
#if BINRUN_DESKTOP
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
#endif
    return false;
}

// One line, redrawn in place on a terminal: how far the run's clock has gone, in game time.
std::string progressLine(const AutopilotRunProgress& p) {
    const double total = p.gameSeconds + std::max(0.0, p.countdownLeft);
    const int width = 30;
    const int done = total > 0 ? std::clamp(int(width * p.gameSeconds / total + 0.5), 0, width) : 0;
    char tail[96];
    std::snprintf(tail, sizeof tail, "] %4.0f s of game time, %3.0f s left, %d loads", p.gameSeconds,
                  std::max(0.0, p.countdownLeft), p.loads);
    // Built by appending: gcc 12 at -O3 warns a false overlap on "[" + std::string temporaries.
    std::string line;
    line.reserve(size_t(width) + sizeof tail + 1);
    line.push_back('[');
    line.append(size_t(done), '#').append(size_t(width - done), '-').append(tail);
    return line;
}

// Starts the replay recorder when --record asks for one; false (after saying why) when it cannot.
bool startRecording(GameApp& app, const RunOptions& o, std::unique_ptr<ReplayRecorder>& recorder) {
    if (o.recordFile.empty()) return true;
    ReplayRecorder::Started started = ReplayRecorder::start(app, o.recordFile, o.force);
    if (!started.recorder) {
        std::cerr << started.error << "\n";
        return false;
    }
    recorder = std::move(started.recorder);
    return true;
}

// With no window to show, the game says so, plays the autopilot's run of level 1 headless with a
// progress line in game time, prints its result, and tells how to play in a window.
int playWithoutDisplay(RunOptions& o, const std::string& why) {
    std::cout << why << ": playing the autopilot's run of level " << o.level << " headless instead"
              << std::endl;
    o.app.headless = true;
    o.app.logToStderr = false;  // the game's log lines would break the progress line: binrun.log has them
    GameApp app(o.app);
    std::unique_ptr<ReplayRecorder> recorder;
    if (!startRecording(app, o, recorder)) return 2;
    AutopilotRunOptions a;
    a.level = o.level;  // 1 unless --level says otherwise
    a.seed = o.seed ? static_cast<uint64_t>(*o.seed) : 1;
    const bool terminal = isatty(STDOUT_FILENO);
    double shown = -1;
    a.progress = [&](const AutopilotRunProgress& p) {
        if (!terminal || p.gameSeconds - shown < 1.0) return;  // redrawn once a game second
        shown = p.gameSeconds;
        std::cout << "\r" << progressLine(p) << std::flush;
    };
    const json r = playAutopilotRun(app, a, 0);
    if (terminal) std::cout << "\r" << std::string(80, ' ') << "\r";
    if (r.contains("error")) {
        std::cout << "the run could not be played: " << r["error"].get<std::string>() << "\n";
        return 1;
    }
    std::cout << "result: " << r["loads"] << " loads collected in " << r["gameSeconds"]
              << " s of game time (best " << r["bestScore"] << "), cash " << r["cashBefore"] << " -> "
              << r["cashAfter"] << "\n";
#if BINRUN_DESKTOP
    std::cout << "to play in a window, run ./play where a display is (on this machine: xvfb-run ./play, or "
                 "ssh -X into it)\n";
#else
    std::cout << "to play in a window, build with -DBINRUN_DESKTOP=ON (the default) and run ./play where a "
                 "display is\n";
#endif
    app.close();
    return 0;
}

}  // namespace

int runGame(RunOptions& o) {
    if (!o.replayFile.empty()) {
        if (!o.recordFile.empty() || o.checkScenes || !o.execFile.empty() || o.autopilot) {
            std::cerr
                << "--replay plays a recorded run by itself: leave out --record, --exec, --check-scenes "
                   "and --autopilot\n";
            return 2;
        }
        return ReplayPlayer::run(o.replayFile, o.app, std::cout, std::cerr);
    }
    if (!o.recordFile.empty() && (o.checkScenes || !o.execFile.empty())) {
        std::cerr
            << "--record records a run of the game (in its window, --headless or --autopilot), not --exec "
               "or --check-scenes\n";
        return 2;
    }
    const bool wantsWindow = !o.headless && o.execFile.empty() && !o.checkScenes;
    if (wantsWindow && o.screenshot.empty() && !displayAvailable())
        return playWithoutDisplay(o, BINRUN_DESKTOP ? "no display to open the game's window on"
                                                    : "this build has no window (BINRUN_DESKTOP=OFF)");
    o.app.headless = o.headless || !o.execFile.empty() || o.checkScenes;
    GameApp app(o.app);
    if (o.checkScenes) {
        const int bad = checkScenes(app, std::cout);
        return bad > 0 ? 1 : 0;
    }
    if (!o.execFile.empty()) return runConsole(app, o);
    std::unique_ptr<ReplayRecorder> recorder;
    if (!startRecording(app, o, recorder)) return 2;
    if (o.autopilot && o.headless) {
        // Headless it plays whole runs at full speed, seen and heard by nobody; in a window it is the
        // attract mode.
        app.engine().setShown(false);
        AutopilotRunOptions a;
        a.level = o.level;
        a.runs = o.runs;
        a.seed = o.seed ? static_cast<uint64_t>(*o.seed) : 1;
        if (o.seconds) a.maxGameSeconds = *o.seconds;
        return runAutopilot(app, a, std::cout);
    }
#if BINRUN_DESKTOP
    if (!o.headless) return runWindow(app, o);
#else
    if (!o.headless) {
        std::cerr << "this build has no window (BINRUN_DESKTOP=OFF): --headless runs the game without one\n";
        return 2;
    }
#endif
    if (!o.screenshot.empty()) {
        std::cerr << "--screenshot needs the window: leave out --headless (SDL_VIDEODRIVER=offscreen runs it "
                     "with no display)\n";
        return 2;
    }
    return runHeadless(app, o);
}

}  // namespace binrun
