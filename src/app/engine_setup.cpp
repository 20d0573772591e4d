#include "app/engine_setup.h"

#include "app/game_app.h"

namespace binrun {

void setUpEngineSystems(GameApp&) {}

}  // namespace binrun
