#pragma once
// The game time scale says what state a run is in. It is never 0, so delayed calls and waits still
// advance while a run stands still, a thousand or more times slower.

namespace run_time_scale {

inline constexpr float kPlaying = 1.0f;
inline constexpr float kEnded = 0.001f;  // a run that ended, or the objective shown again during play
inline constexpr float kPaused = 0.0001f;
inline constexpr float kObjective = 0.00001f;  // the objective panel at level start

}  // namespace run_time_scale
