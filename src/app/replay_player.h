#pragma once
// ReplayPlayer: plays a replay file back headless — the game made as the header says (seed, platform,
// screen, controls, a progress record in memory holding the recorded values: the player's own record
// is never read or written), then frame after frame the recorded frame times and events — and hashes
// the state once a second of game time, as the recorder did. Each second's hash is printed beside the
// recorded one, and the end says whether they all agree or where they first went apart.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/replay_file.h"

namespace binrun {

struct ReplayOutcome {
    std::vector<ReplayHash> replayed;  // one a second of game time, in order
    long firstDivergence = -1;         // the first second whose hash differs or is missing on one side
    std::string divergence;            // "first divergence at second N (...)", or ""
    long frames = 0;                   // frames played
};

class ReplayPlayer {
  public:
    // Plays `file` in a new GameApp made from `base` (its scenes folder; the rest comes from the file).
    // `each` hears every second's hash as it is taken.
    static ReplayOutcome play(const ReplayFile& file, AppOptions base,
                              const std::function<void(const ReplayHash&)>& each = {});
    // binrun --replay FILE: one JSON line a second on `out`, then a closing line; messages on `err`.
    // Returns 0 when every hash agrees, 1 on a divergence, 2 when the file cannot be replayed.
    static int run(const std::string& path, const AppOptions& base, std::ostream& out, std::ostream& err);
    // Applies one recorded event to the game, as it first reached it.
    static void apply(GameApp& app, const InputEvent& event);
};

}  // namespace binrun
