// Scene files as the game reads them: text -> JSON -> objects with every game component registered.
// Any input must give a scene or a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

using namespace binrun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Registry* registry = [] {
        auto* r = new Registry;
        registerAllTypes(*r);
        return r;
    }();
    Log log;
    Engine engine(*registry, log);
    nlohmann::json doc;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!JsonText::parse("fuzz.json", text, doc).empty()) return 0;
    SceneBuild build = SceneFile::build(engine, doc, "fuzz.json");
    if (build.error.empty()) {
        engine.replaceScene(std::move(build.roots));
        for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60.0);
    }
    return 0;
}
