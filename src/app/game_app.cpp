#include "app/game_app.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/component_registry.h"
#include "app/engine_setup.h"
#include "app/game_settings.h"
#include "platform/audio/audio_host.h"
#include "platform/core/game_files.h"
#include "progress/playerPrefz.h"
#if BINRUN_DESKTOP
#include "platform/backend/desktop/sdl_file_reader.h"
#endif

namespace binrun {

namespace fs = std::filesystem;

std::string GameApp::defaultDataDir() {
    if (const char* d = std::getenv("BINRUN_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/binrun";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/binrun";
    return "./binrun-data";
}

std::string GameApp::defaultScenesDir() {
    if (fs::exists("scenes/build.json")) return "scenes";
    return std::string(BINRUN_SOURCE_DIR) + "/scenes";
}

GameApp::GameApp(const AppOptions& options)
    : options_(options), dataDir_(options.dataDir.empty() ? defaultDataDir() : options.dataDir) {
    registerAllTypes(registry_);
    // A launch starts every class static from its start value, whatever an earlier game in this
    // process (a test, a headless run before it) left there.
    registry_.resetStatics();
#if BINRUN_DESKTOP
    GameFiles::setReader(readWithSdl);  // as on a phone, where SDL reads the app's package
#endif
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    Log::Options lo;
    lo.toStderr = options.logToStderr;
    if (!options.memoryStore) lo.filePath = dataDir_ + "/binrun.log";
    log_ = std::make_unique<Log>(lo);
    // A run without a window is a tool's (QA, a benchmark, the console): its writes need not wait for
    // the disk, only survive the process being killed. The game in its window waits for the disk.
    const auto durability =
        options.headless ? ProgressStore::Durability::ProcessKill : ProgressStore::Durability::PowerCut;
    store_ = options.memoryStore ? ProgressStore::inMemory()
                                 : ProgressStore::open(dataDir_ + "/progress.db", durability);
    if (!store_.problem().empty()) log_->line(store_.problem());
    store_.setReporter([this](const std::string& line) { log_->line(line); });

    // A rename on one side of a contract by name is said at every start, not found in a player's run.
    for (const std::string& problem : checkAllContracts(registry_)) log_->line("contract broken: " + problem);
    engine_ = std::make_unique<Engine>(registry_, *log_);
    engine_->setStore(&store_);
    if (options.seed) engine_->random().setSeed(*options.seed);
    if (!options.platform.empty()) {
        RuntimePlatform p;
        if (platformFromName(options.platform, p))
            engine_->device().platform = p;
        else
            log_->line("unknown platform \"" + options.platform + "\"; running as LinuxPlayer");
    }
    // Tests keep to memory: the built-in settings, no file.
    if (!options.memoryStore) {
        const GameSettings::Loaded settings = GameSettings::loadOrCreate(dataDir_);
        if (!settings.problem.empty()) log_->line(settings.problem);
        settings_ = settings.settings;
        settings_.applyTo(engine_->device());
    }
    engine_->scenes().setFolder(options.scenesDir.empty() ? defaultScenesDir() : options.scenesDir);
    if (std::string err = engine_->scenes().readBuildList(); !err.empty()) log_->line(err);
    // "level" is the level about to be played, the stored level of mode 1 as the level controller
    // reads it (none stored plays level 1): the gameplay scene builds that level's content only.
    engine_->scenes().setValues([](const std::string& name) -> std::optional<int> {
        if (name == "level") return std::max(1, playerPrefz::getCurrentLevel(1));
        return std::nullopt;
    });
    setUpEngineSystems(*this);
}

GameApp::~GameApp() {
    engine_.reset();
    close();
}

void GameApp::frame(double dt) {
    engine_->frame(dt);
    // The player chose to quit: nothing more is written, so the record is closed now.
    if (engine_->device().quitRequested()) close();
}

std::string GameApp::loadScene(int buildIndex, int maxFrames) {
    const int before = engine_->scenes().loadsDone();
    engine_->scenes().loadScene(buildIndex);
    for (int i = 0; i < maxFrames; ++i) {
        frame();
        if (engine_->scenes().requested()) continue;
        if (engine_->scenes().loadsDone() == before) return engine_->scenes().lastError();
        if (engine_->scenes().activeIndex() == buildIndex) return "";
    }
    return "scene " + std::to_string(buildIndex) + " did not become active within " +
           std::to_string(maxFrames) + " frames";
}

void GameApp::close() {
    store_.close();
}

}  // namespace binrun

namespace binrun {

void GameApp::tellApplicationPause(bool paused) {
    for (GameObject* o : engine_->allObjects())
        if (o->activeInHierarchy() && !o->destroyed())
            engine_->sendMessage(*o, "OnApplicationPause", paused, false);
}

void GameApp::flushStore() {
    if (std::string problem = store_.flush(); !problem.empty()) log_->line(problem);
}

void GameApp::enterBackground(const std::string& why) {
    if (inBackground_) return;
    const Input::Hearing heard = engine_->input().hear(InputEvent::lifecycle("background", why));
    inBackground_ = true;
    log_->line("lifecycle: to the background (" + why + ")");
    tellApplicationPause(true);
    if (AudioHost* audio = engine_->system<AudioHost>()) audio->audio().setSuspended(true);
    flushStore();
}

void GameApp::enterForeground(const std::string& why) {
    if (!inBackground_) return;
    const Input::Hearing heard = engine_->input().hear(InputEvent::lifecycle("foreground", why));
    inBackground_ = false;
    log_->line("lifecycle: back in the foreground (" + why + ")");
    if (AudioHost* audio = engine_->system<AudioHost>()) audio->audio().setSuspended(false);
    tellApplicationPause(false);
}

void GameApp::lowMemory() {
    const Input::Hearing heard = engine_->input().hear(InputEvent::lifecycle("lowmemory", ""));
    log_->line("lifecycle: the system is low on memory");
    flushStore();
}

}  // namespace binrun
