#include "app/engine_setup.h"

#include "app/game_app.h"
#include "platform/audio/audio_host.h"
#include "platform/ui/ui_system.h"

namespace binrun {

void setUpEngineSystems(GameApp& app) {
    const std::string assets = std::string(BINRUN_SOURCE_DIR) + "/assets";
    // Headless runs keep exact audio state and play nothing; the window opens OpenAL.
    app.engine().addSystem(std::make_unique<AudioHost>(nullptr, assets));
    // Headless the screen is 1280 x 720; the window tells the UI its own size.
    UiSettings ui;
    ui.spritesDir = assets + "/sprites";
    app.engine().addSystem(std::make_unique<UiSystem>(app.engine(), ui));
}

}  // namespace binrun
