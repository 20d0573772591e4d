#pragma once
// The whole game on the repository's scenes, from a fresh launch with a memory-only progress record,
// driven through the console as QA would.

#include <gtest/gtest.h>

#include <string>

#include "app/console.h"
#include "app/game_app.h"

namespace binrun::test {

// The game on the repository's scenes with a memory-only progress record and a quiet log.
inline AppOptions repositorySceneOptions() {
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    o.scenesDir = std::string(BINRUN_SOURCE_DIR) + "/scenes";
    return o;
}

struct GameConsole {
    GameApp app{repositorySceneOptions()};
    Console console{app};

    // Runs one line, expecting no error; the answer's value.
    nlohmann::json run(const std::string& line) {
        const nlohmann::json answer = console.run(line);
        EXPECT_FALSE(answer.contains("error")) << line << ": " << answer.dump();
        return answer.value("value", nlohmann::json());
    }

    // Level 1 from the gameplay scene, its objective confirmed by a tap, a second into the run.
    void startLevelOneRun() {
        run("prefs CURRENTLEVEL1 1");
        run("load 3");
        run("frames 3");
        run("tap /Canvas/ObjectivePanel/Box/OK");
        run("seconds 1");
    }
};

}  // namespace binrun::test
