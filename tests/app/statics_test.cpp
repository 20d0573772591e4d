// The class statics: one reset from the registry puts every one back to the value the program starts
// with, and no class static in the game's code stays out of the registry (it would never be reset).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/component_registry.h"
#include "garbage_run/checkpoints_game.h"
#include "level_run/gameController.h"
#include "level_run/timeController.h"
#include "player/VEPlayerTriggerHandler.h"
#include "progress/statics_.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

// Registers every type once before the first test, as the game's launch does before any game code:
// the start values are then the program's own, whatever a test body later changes first.
struct StartValuesBeforeAnyTest : ::testing::Environment {
    void SetUp() override {
        Registry r;
        registerAllTypes(r);
    }
};
[[maybe_unused]] const auto* const startValues =
    ::testing::AddGlobalTestEnvironment(new StartValuesBeforeAnyTest);

// A value of the same kind that differs from `v`: an object path for a null reference.
json changed(const json& v) {
    if (v.is_null()) return "/Holder";
    if (v.is_boolean()) return !v.get<bool>();
    if (v.is_number_integer()) return v.get<int64_t>() + 1;
    if (v.is_number()) return v.get<double>() + 1.5;
    if (v.is_string()) return v.get<std::string>() + " changed";
    if (v.is_array()) {
        json a = v;
        for (json& e : a) e = changed(e);
        return a;
    }
    return v;
}

TEST(Statics, OneResetPutsEveryRegisteredStaticBackToItsStartValue) {
    TestWorld w(registerAllTypes);
    // One object with a component of every type that has statics, for the references to point at.
    json holder = {{"name", "Holder"}, {"components", json::array()}};
    for (const auto& t : w.registry.all())
        if (!t->statics.empty() && t->create) holder["components"].push_back({{"type", t->name}});
    SceneBuild built = SceneFile::build(*w.engine, {{"objects", {holder}}}, "holder.json");
    ASSERT_EQ(built.error, "");
    LoadContext ctx;
    ctx.resolve = [&](const std::string& path) { return path == "/Holder" ? built.roots[0] : nullptr; };

    struct Row {
        std::string name;
        const FieldInfo* field;
        json start;
    };
    std::vector<Row> rows;
    for (const auto& t : w.registry.all())
        for (const FieldInfo& s : t->statics) rows.push_back({t->name + "." + s.name, &s, s.save(nullptr)});
    ASSERT_GT(rows.size(), 30u);

    // Statics made by code refuse a value from outside: they are changed by code.
    VEPlayerTriggerHandler::onPlayerRached.subscribe([] {});
    for (const Row& r : rows) {
        const std::string refused = r.field->load(nullptr, changed(r.start), ctx);
        ASSERT_NE(r.field->save(nullptr), r.start) << r.name << " did not change: " << refused;
    }

    w.registry.resetStatics();
    for (const Row& r : rows) EXPECT_EQ(r.field->save(nullptr), r.start) << r.name;
    // The start values are the ones the code gives them.
    EXPECT_EQ(timeController::time, 100.0f);
    EXPECT_EQ(checkpoints_game::mode, 2);
    EXPECT_EQ(statics_::UNI_VOLUME, 0.5f);
    EXPECT_TRUE(statics_::music);
    EXPECT_EQ(statics_::levelObjective, "");
    EXPECT_FALSE(gameController::instance);
    EXPECT_EQ(VEPlayerTriggerHandler::onPlayerRached.size(), 0u);
}

// Reads the class statics declared in src/ ("Class.name"): lines such as
// `static inline int count = 0;` or `static Ref<X> instance;` directly in a class's body, not
// constants, functions or a function's own statics. Braces are followed to know which body a line is in.
std::vector<std::string> declaredClassStatics() {
    const std::regex classLine(R"(^\s*(?:template\s*<.*>\s*)?(?:class|struct)\s+(\w+))");
    const std::regex staticLine(
        R"(^\s*(?:inline\s+)?static\s+(?!constexpr\b|const\b)(?:inline\s+)?[\w:<>,\s\*&]+?\b(\w+)\s*(?:=|\{|;))");
    std::vector<std::string> found;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(BINRUN_SOURCE_DIR) + "/src")) {
        if (entry.path().extension() != ".h" && entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::vector<std::string> scopes;  // the class of each open brace, "" for any other
        std::string line, pendingClass;
        std::smatch m;
        while (std::getline(in, line)) {
            line = line.substr(0, line.find("//"));
            if (std::regex_search(line, m, classLine)) pendingClass = m[1];
            if (!scopes.empty() && !scopes.back().empty() && std::regex_search(line, m, staticLine))
                found.push_back(scopes.back() + "." + m[1].str());
            for (char c : line) {
                if (c == '{') {
                    scopes.push_back(pendingClass);
                    pendingClass.clear();
                } else if (c == '}' && !scopes.empty()) {
                    scopes.pop_back();
                } else if (c == ';') {
                    pendingClass.clear();  // a declaration only
                }
            }
        }
    }
    return found;
}

TEST(Statics, NoClassStaticInTheGamesCodeEscapesTheRegistry) {
    Registry r;
    registerAllTypes(r);
    const std::vector<std::string> declared = declaredClassStatics();
    EXPECT_TRUE(std::find(declared.begin(), declared.end(), "timeController.time") != declared.end())
        << "the scan of the sources found what it should";
    for (const std::string& s : declared) {
        const std::string type = s.substr(0, s.find('.'));
        const TypeInfo* t = r.find(type);
        EXPECT_TRUE(t && t->staticField(s.substr(type.size() + 1)))
            << s << " is not registered (r.staticField in " << type
            << "::reflect), so no reset restores it: register it, or make it a constant or an engine member";
    }
}

}  // namespace
