#pragma once
// Game time as the components see it. Owned by the engine; read through Engine::time().

namespace binrun {

struct GameTime {
    static constexpr double kFixedStep = 0.02;      // seconds of game time per physics step
    static constexpr double kMaxFrameTime = 0.333;  // a frame's real time, and its game time, at most

    float timeScale = 1.0f;       // never 0 in this game; 0.00001 .. 1
    float deltaTime = 0;          // this frame's game time: clamped real time x scale, clamped again
    float unscaledDeltaTime = 0;  // this frame's real time, clamped
    double time = 0;              // game time since start (scaled)
    double unscaledTime = 0;      // real time since start
    double fixedTime = 0;         // game time at the last physics step
    double accumulator = 0;       // scaled time not yet consumed by physics steps
    long frameCount = 0;
    long fixedStepCount = 0;
    bool inFixedStep = false;

    float fixedDeltaTime() const { return static_cast<float>(kFixedStep); }
};

}  // namespace binrun
