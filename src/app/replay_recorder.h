#pragma once
// ReplayRecorder: writes a run as it is played to a replay file (replay_file.h, docs/replays.md) — the
// seed, the platform, the screen, the controls and the progress record as they stand when it starts,
// then every event the game's Input hears from outside (keyboard, gamepad, touch, UI taps, the
// autopilot taking over, scene requests and seeds from outside a frame), each frame's real time when
// it changes, and the state hash once a second of game time. Lines reach the file before the frame
// after them runs, so a run that ends in a crash leaves a file that replays up to it.
//
// The path is the user's: a folder is refused, and an existing file is never replaced unless
// `overwrite` says so. A write that fails (a full disk) stops the recording with one log line.

#include <cstdio>
#include <memory>
#include <string>

#include "platform/input/input.h"

namespace binrun {

class GameApp;

class ReplayRecorder final : public InputListener {
  public:
    struct Started;
    // Opens the file and starts hearing the app's Input; call before the first frame.
    static Started start(GameApp& app, const std::string& path, bool overwrite);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Writes the end line and closes the file; later events are not heard. Calling it again does nothing.
    void finish();
    // "" or why the recording stopped early.
    const std::string& problem() const { return problem_; }
    const std::string& path() const { return path_; }

    void heard(const InputEvent& event) override;
    void frameBegins(double realDeltaSeconds) override;
    void frameEnded() override;

  private:
    ReplayRecorder(GameApp& app, std::string path, std::FILE* file);
    void write(const nlohmann::json& line);
    void flush();

    GameApp& app_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::string problem_;
    double dt_ = -1;  // the frame time last written
    long lastSecond_ = 0;
};

struct ReplayRecorder::Started {
    std::unique_ptr<ReplayRecorder> recorder;
    std::string error;  // when there is no recorder
};

}  // namespace binrun
