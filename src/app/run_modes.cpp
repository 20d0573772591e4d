#include "app/run_modes.h"

#include <fstream>
#include <iostream>

#include "app/console.h"
#include "platform/core/scene_file.h"

namespace binrun {

int checkScenes(GameApp& app, std::ostream& out) {
    Engine& e = app.engine();
    const auto& list = e.scenes().buildList();
    int bad = 0;
    if (list.empty()) {
        out << "no scenes: " << e.scenes().folder() << "/build.json lists none or cannot be read\n";
        return 1;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        SceneBuild b = SceneFile::load(e, e.scenes().scenePath(static_cast<int>(i)));
        if (!b.error.empty()) {
            ++bad;
            out << "FAIL " << i << " " << b.error << "\n";
            continue;
        }
        size_t count = 0;
        std::function<void(GameObject*)> countAll = [&](GameObject* o) {
            ++count;
            for (GameObject* c : o->children()) countAll(c);
        };
        for (GameObject* r : b.roots) countAll(r);
        out << "ok   " << i << " " << list[i] << " (" << count << " objects)\n";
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
                      {"logLines", e.log().lines().size()}}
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
        std::ifstream in(o.execFile);
        if (!in) {
            std::cerr << "cannot open the console script " << o.execFile << "\n";
            return 2;
        }
        failed = console.runScript(in, std::cout);
    }
    return o.strict && failed > 0 ? 1 : 0;
}

}  // namespace

int runGame(RunOptions& o) {
    o.app.headless = o.headless || !o.execFile.empty() || o.checkScenes;
    GameApp app(o.app);
    if (o.checkScenes) {
        const int bad = checkScenes(app, std::cout);
        return bad > 0 ? 1 : 0;
    }
    if (!o.execFile.empty()) return runConsole(app, o);
    if (o.autopilot) {
        std::cerr << "the autopilot is not in this build yet\n";
        return 2;
    }
    if (!o.headless) std::cerr << "no window in this build yet: running headless\n";
    return runHeadless(app, o);
}

}  // namespace binrun
