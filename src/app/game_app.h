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

    // The phone (or the desktop's window manager) sends the game away and brings it back. Going to
    // the background: every component hears OnApplicationPause(true) (a run in play shows its pause
    // panel, as the pause button does), the sound goes silent and the progress record is flushed to
    // its file, since a phone may stop a background app without a word. Coming back: the sound
    // returns and OnApplicationPause(false) is heard; the run stays paused until the player taps
    // Resume. Either call twice in a row does nothing the second time.
    void enterBackground(const std::string& why);
    void enterForeground(const std::string& why);
    // The system is short of memory: the progress record is flushed (the phone may stop the game next).
    void lowMemory();
    bool inBackground() const { return inBackground_; }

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
    bool inBackground_ = false;

    void tellApplicationPause(bool paused);
    void flushStore();
};

}  // namespace binrun
