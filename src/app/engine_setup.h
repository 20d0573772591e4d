#pragma once
// Adds the engine's systems (physics, audio, UI, rendering) to a new GameApp, in frame order.

namespace binrun {
class GameApp;
void setUpEngineSystems(GameApp& app);
}  // namespace binrun
