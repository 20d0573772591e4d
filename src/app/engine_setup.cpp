#include "app/engine_setup.h"

#include "app/game_app.h"
#include "platform/audio/audio_host.h"

namespace binrun {

void setUpEngineSystems(GameApp& app) {
    // Headless runs keep exact audio state and play nothing; the window opens OpenAL.
    app.engine().addSystem(std::make_unique<AudioHost>(nullptr, std::string(BINRUN_SOURCE_DIR) + "/assets"));
}

}  // namespace binrun
