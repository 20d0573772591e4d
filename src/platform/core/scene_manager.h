#pragma once
// Scenes by build index. A load is a request that takes effect at the end of the current frame,
// replacing every loaded scene but the objects kept alive. A scene that fails to load is refused
// with its message and the scene before it stays.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene_file.h"

namespace binrun {

class Engine;
class Input;

class SceneManager {
  public:
    // The folder holding build.json and the scene files.
    void setFolder(const std::string& folder) { folder_ = folder; }
    const std::string& folder() const { return folder_; }
    // Reads build.json: {"scenes": ["0_start.json", ...]}. Returns "" or a message.
    std::string readBuildList();
    const std::vector<std::string>& buildList() const { return buildList_; }
    std::string scenePath(int buildIndex) const;
    // The values the scene files' "buildIf" conditions are read against, asked at each load.
    void setValues(SceneValues values) { values_ = std::move(values); }
    const SceneValues& values() const { return values_; }

    // A request from outside a frame (the start of the game, a test, the autopilot) is an event the
    // engine's Input hears (a replay records it).
    void loadScene(int buildIndex);
    void setHeardBy(Input* input) { heardBy_ = input; }
    std::optional<int> requested() const { return requested_; }
    int activeIndex() const { return active_; }
    const std::string& lastError() const { return lastError_; }
    int loadsDone() const { return loadsDone_; }

    // End of frame: performs the requested load. Returns "" or the refusal message.
    std::string performRequested(Engine& engine);

  private:
    std::string folder_;
    std::vector<std::string> buildList_;
    std::optional<int> requested_;
    int active_ = -1;
    int loadsDone_ = 0;
    std::string lastError_;
    Input* heardBy_ = nullptr;
    SceneValues values_;
};

}  // namespace binrun
