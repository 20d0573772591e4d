#pragma once
// GameApp: the game put together — registry, log, progress record, engine and its systems — for the
// headless run, the console, the autopilot and the window alike.

#include <memory>
#include <optional>
#include <string>

#include "app/game_settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/store/progress_store.h"

namespace binrun {

struct AppOptions {
    bool headless = true;
    std::string dataDir;  // "" = the default (BINRUN_DATA_DIR, $XDG_DATA_HOME/binrun, ~/.local/share/binrun)
    std::string scenesDir;  // "" = the repository's scenes/
    std::optional<uint64_t> seed;
    std::string platform;  // "" = LinuxPlayer
    bool logToStderr = true;
    bool memoryStore = false;  // tests: keep progress in memory only
};

class GameApp {
  public:
    explicit GameApp(const AppOptions& options);
    ~GameApp();

    Engine& engine() { return *engine_; }
    Log& log() { return *log_; }
    const Registry& registry() const { return registry_; }
    ProgressStore& store() { return store_; }
    const AppOptions& options() const { return options_; }
    const std::string& dataDir() const { return dataDir_; }
    // The settings file as read at start (the built-in settings for tests in memory).
    const GameSettings& settings() const { return settings_; }

    // One headless frame: 1/60 s on the manual clock; never sleeps.
    void frame(double dt = 1.0 / 60.0);
    // Requests a build index and runs frames until it is active. "" or why it failed.
    std::string loadScene(int buildIndex, int maxFrames = 600);
    // Closes the progress record (every value was already committed).
    void close();

    static std::string defaultDataDir();
    static std::string defaultScenesDir();

  private:
    AppOptions options_;
    std::string dataDir_;
    GameSettings settings_ = GameSettings::defaults();
    Registry registry_;
    std::unique_ptr<Log> log_;
    ProgressStore store_ = ProgressStore::inMemory();
    std::unique_ptr<Engine> engine_;
};

}  // namespace binrun
