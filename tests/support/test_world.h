#pragma once
// A headless engine for tests: a registry, a memory log and an engine advanced 1/60 s a frame. It
// begins from a fresh launch: the registered types' class statics at their start values (a fixture
// that registers more types later calls registry.resetStatics() again).

#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/json_text.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_file.h"

namespace binrun::test {

struct TestWorld {
    explicit TestWorld(const std::function<void(Registry&)>& registerTypes = {}) {
        if (registerTypes) registerTypes(registry);
        registry.resetStatics();
        engine = std::make_unique<Engine>(registry, log);
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60.0);
    }
    // Runs frames until `seconds` of game time have passed.
    void seconds(double s) {
        const double end = engine->time().time + s;
        while (engine->time().time < end - 1e-9) engine->frame(1.0 / 60.0);
    }
    // Builds a scene from JSON text and puts it in as a scene load would; returns the error.
    std::string loadScene(const std::string& jsonText) {
        nlohmann::json doc;
        if (std::string err = JsonText::parse("test.json", jsonText, doc); !err.empty()) return err;
        SceneBuild b = SceneFile::build(*engine, doc, "test.json");
        if (b.error.empty()) engine->replaceScene(std::move(b.roots));
        return b.error;
    }

    Registry registry;
    Log log;
    std::unique_ptr<Engine> engine;
};

}  // namespace binrun::test
