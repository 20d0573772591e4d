/*
 * Keeps the build list and changes scenes in two steps: loadScene() only notes an index, and
 * performRequested() later builds that scene and hands its roots to the engine. A scene that fails
 * to build leaves the current one in place, with the reason in lastError_.
 */
#include "platform/core/scene_manager.h"

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"

namespace binrun {

// A second request before the first is carried out replaces it.
void SceneManager::loadScene(int buildIndex) {
    if (heardBy_) {
        const Input::Hearing heard = heardBy_->hear(InputEvent::load(buildIndex));
    }
    requested_ = buildIndex;
}

std::string SceneManager::readBuildList() {
    nlohmann::json doc;
    const std::string path = folder_ + "/build.json";
    std::string err = SceneFile::read(path, doc);
    if (!err.empty()) return err;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        return path + ": expected {\"scenes\": [\"0_start.json\", ...]}";
    buildList_.clear();
    for (const auto& s : doc["scenes"]) {
        if (!s.is_string()) return path + ": every build list entry is a file name";
        const std::string name = s.get<std::string>();
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
            return path + ": scene file names stay inside the scene folder: \"" + name + "\"";
        // The position in the array is the build index, starting at 0.
        buildList_.push_back(name);
    }
    return "";
}

std::string SceneManager::scenePath(int buildIndex) const {
    // Callers take "" to mean that no such scene exists.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) return "";
    return folder_ + "/" + buildList_[buildIndex];
}

std::string SceneManager::performRequested(Engine& engine) {
    // Needs a pending request, since reading an empty optional is undefined. It is cleared before
    // loading, so a refused scene is not tried again.
    const int index = *requested_;
    requested_.reset();
    const std::string path = scenePath(index);
    if (path.empty()) {
        lastError_ = "no scene with build index " + std::to_string(index) + " (the build list has " +
                     std::to_string(buildList_.size()) + ")";
        return lastError_;
    }
    SceneBuildOptions options;
    options.values = values_;
    SceneBuild build = SceneFile::load(engine, path, options);
    if (!build.error.empty()) {
        lastError_ = "scene refused, the previous scene stays: " + build.error;
        return lastError_;
    }
    lastError_.clear();
    // Updated before replaceScene(), so code it runs already sees the new index.
    active_ = index;
    ++loadsDone_;
    engine.replaceScene(std::move(build.roots));
    return "";
}

}  // namespace binrun
