#pragma once
// ReplayFile: a recorded run as it is read back from its file (docs/replays.md has the format).
//
// The file is JSON lines. Line 1 says how the game stood when recording began:
//   {"binrunReplay": 1, "seed": 7, "platform": "LinuxPlayer", "screen": [1280, 720],
//    "insets": [0, 0, 0, 0], "controls": {"Throttle": ["key:up", ...], ...}, "progress": {"CASH": 250, ...}}
// then, in the order they happened, each with the number of frames run before it ("frame"):
//   {"frame": 0, "dt": 0.016666666666666666}       the real seconds of every frame from here on
//   {"frame": 0, "load": 0}                        an event from outside (see input_event.h)
//   {"frame": 60, "second": 1, "hash": "9f...", "state": {...}}   the state hash after frame 60
//   {"frame": 1234, "end": true}                   the run stopped after 1234 frames
// A file is outside input: every line is checked (types, ranges, names, frames never going back, one
// hash per second, in order) and a fault is one message "FILE:LINE: what is wrong" naming the field.
// Sizes are bounded (kMaxBytes, kMaxLineBytes, kMaxFrames). A file whose last lines are missing (the
// game stopped while recording) is read up to where it stops, and `note` says so.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input_event.h"

namespace binrun {

struct ReplayHeader {
    uint64_t seed = 1;
    std::string platform = "LinuxPlayer";
    int screenWidth = 1280, screenHeight = 720;
    float insets[4] = {0, 0, 0, 0};                      // left, top, right, bottom
    nlohmann::json controls = nlohmann::json::object();  // the input map's bindings, as input.json has them
    std::map<std::string, int, std::less<>> progress;    // the progress record
};

// A frame-time change or an event, before frame `frame` + 1 runs.
struct ReplayStep {
    long frame = 0;
    std::optional<double> dt;  // set: the real seconds of the frames from here on; else `event`
    InputEvent event;
};

struct ReplayHash {
    long frame = 0;   // taken after this many frames
    long second = 0;  // the whole second of game time that frame reached
    uint64_t hash = 0;
    nlohmann::json shown;  // a few readable fields (StateDigest::shown)
};

class ReplayFile {
  public:
    static constexpr int kVersion = 1;
    static constexpr size_t kMaxBytes = size_t{256} << 20;
    static constexpr size_t kMaxLineBytes = size_t{64} << 10;
    static constexpr long kMaxFrames = 20'000'000;  // over three days of frames at 60 a second

    ReplayHeader header;
    std::vector<ReplayStep> steps;
    std::vector<ReplayHash> hashes;
    long frames = 0;     // frames the recorded run ran
    bool ended = false;  // the file has its "end" line
    std::string note;    // "" or why the file is shorter than a whole recording (still replayable)

    // Reads the file at `path`; "" or one message "PATH:LINE: what".
    static std::string read(const std::string& path, ReplayFile& out);
    // The same from text; `label` names it in messages.
    static std::string parse(const std::string& text, const std::string& label, ReplayFile& out);

    static nlohmann::json headerJson(const ReplayHeader& header);
    // The whole second a frame reached whose game time is `time`, when it is past `last` (which it
    // then becomes): the recorder and the player hash at the same moments.
    static std::optional<long> secondReached(double time, long& last);
};

}  // namespace binrun
