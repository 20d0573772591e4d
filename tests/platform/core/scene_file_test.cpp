#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

enum class Fuel { Diesel, Electric };

struct Stop {
    int time = 0;
    std::string description;
    static void reflect(Reflect<Stop>& r) {
        r.field("time", &Stop::time);
        r.field("description", &Stop::description);
    }
};

struct Route {
    std::vector<Stop> stops;
    static void reflect(Reflect<Route>& r) { r.field("stops", &Route::stops); }
};

struct Depot : Component {
    int bins = 0;
    float speed = 0;
    bool open = false;
    std::string label;
    glm::vec3 gate{0};
    glm::quat facing{1, 0, 0, 0};
    Color paint;
    Fuel fuel = Fuel::Diesel;
    ObjectRef zone;
    Ref<Depot> twin;
    std::vector<ObjectRef> trucks;
    std::vector<Route> routes;
    static inline int fleet = 3;
    static void reflect(Reflect<Depot>& r) {
        r.field("bins", &Depot::bins);
        r.field("speed", &Depot::speed);
        r.field("open", &Depot::open);
        r.field("label", &Depot::label);
        r.field("gate", &Depot::gate);
        r.field("facing", &Depot::facing);
        r.field("paint", &Depot::paint);
        r.field("fuel", &Depot::fuel);
        r.field("zone", &Depot::zone);
        r.field("twin", &Depot::twin);
        r.field("trucks", &Depot::trucks);
        r.field("routes", &Depot::routes);
        r.staticField("fleet", &Depot::fleet);
    }
};

void registerTypes(Registry& r) {
    r.add<Depot>("Depot");
}

const char* kGood = R"({"objects": [
  {"name": "Depot", "tag": "depot", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
   "components": [{"type": "Depot", "bins": 40, "speed": 2.5, "open": true, "label": "North",
                   "gate": [0, 0, 5], "facing": [0, 180, 0], "paint": "#336699", "fuel": 1,
                   "zone": "/Depot/Zone", "twin": "/Other", "trucks": ["/Depot/Zone", null],
                   "routes": [{"stops": [{"time": 180, "description": "Collect"}]}]}],
   "children": [{"name": "Zone", "active": false}]},
  {"name": "Other", "components": [{"type": "Depot", "enabled": false}]}
]})";

TEST(SceneFileTest, EveryFieldKindRoundTrips) {
    TestWorld w{registerTypes};
    ASSERT_EQ(w.loadScene(kGood), "");
    GameObject* depot = w.engine->findByPath("/Depot");
    ASSERT_NE(depot, nullptr);
    EXPECT_EQ(depot->tag, "depot");
    EXPECT_EQ(depot->layer, 3);
    EXPECT_NEAR(depot->eulerAngles().y, 90, 1e-3);
    auto* d = depot->getComponent<Depot>();
    EXPECT_EQ(d->bins, 40);
    EXPECT_EQ(d->fuel, Fuel::Electric);
    EXPECT_EQ(d->zone.get(), w.engine->findByPath("/Depot/Zone"));
    EXPECT_EQ(d->twin.get(), w.engine->findByPath("/Other")->getComponent<Depot>());
    EXPECT_FALSE(d->twin->enabled());
    ASSERT_EQ(d->routes.size(), 1u);
    EXPECT_EQ(d->routes[0].stops[0].description, "Collect");
    EXPECT_NEAR(d->paint.b, 0x99 / 255.0f, 1e-6);

    // Save every field and load it into a fresh component: the same values come back.
    const TypeInfo* t = w.registry.find("Depot");
    auto* copy = w.engine->createObject("Copy")->addComponent<Depot>();
    LoadContext ctx;
    ctx.resolve = [&](const std::string& p) { return w.engine->findByPath(p); };
    for (const FieldInfo& f : t->fields) ASSERT_EQ(f.load(copy, f.save(d), ctx), "") << f.name;
    for (const FieldInfo& f : t->fields) EXPECT_EQ(f.save(copy), f.save(d)) << f.name;
}

struct BadCase {
    std::string name;
    std::string json;
    std::string expected;  // a part of the message
};

// Children nested `depth` objects deep.
std::string nestedObjects(int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST(SceneFileTest, BadFilesAreRefusedWithAMessageNamingThePlace) {
    const BadCase cases[] = {
        {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "/A: unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Depot", "binz": 1}]}]})",
         "/A: Depot.binz: unknown field"},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Depot", "bins": "many"}]}]})",
         "Depot.bins: expected an integer, got a string"},
        {"nested wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Depot", "routes": [{"stops": [{"time": true}]}]}]}]})",
         "Depot.routes[0].stops[0].time: expected an integer"},
        {"dangling reference",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Depot", "zone": "/A/Nowhere"}]}]}]})",
         "/A/B: Depot.zone: dangling reference: no object at \"/A/Nowhere\""},
        {"component missing",
         R"({"objects": [{"name": "A", "components": [{"type": "Depot", "twin": "/A/B"}], "children": [{"name": "B"}]}]})",
         "\"/A/B\" has no Depot"},
        {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})", "/A: layer"},
        {"unknown key", R"({"objects": [{"name": "A", "colour": 1}]})", "unknown key \"colour\""},
        {"no name", R"({"objects": [{"tag": "x"}]})", "needs a \"name\""},
        {"not a scene", R"([1, 2])", "\"objects\" array"},
        // Hostile numbers and shapes: a message, never an abort, a wrap-around or a stack overflow.
        {"number too large for a double",
         "{\"objects\": [\n {\"name\": \"A\", \"position\": [1e999, 0, 0]}]}",
         "test.json:2:29: number overflow parsing '1e999'"},
        {"integer past 32 bits",
         R"({"objects": [{"name": "A", "components": [{"type": "Depot", "bins": 4294967296}]}]})",
         "Depot.bins: expected an integer from -2147483648 to 2147483647, got 4294967296"},
        {"float past an int",
         R"({"objects": [{"name": "A", "components": [{"type": "Depot", "bins": 1e30}]}]})",
         "Depot.bins: expected an integer from"},
        {"double past a float",
         R"({"objects": [{"name": "A", "components": [{"type": "Depot", "speed": 1e300}]}]})",
         "Depot.speed: expected a number of at most"},
        {"vector past a float", R"({"objects": [{"name": "A", "scale": [1, 1e39, 1]}]})",
         "scale: expected a 3D vector: element 1 is too large"},
        {"enumeration past an int",
         R"({"objects": [{"name": "A", "components": [{"type": "Depot", "fuel": 8589934593}]}]})",
         "Depot.fuel: expected an enumeration value"},
        {"layer that wraps to 1", R"({"objects": [{"name": "A", "layer": 4294967297}]})", "/A: layer"},
        {"children nested too deep", nestedObjects(60), "children: nested deeper than 48 objects"},
        {"value nested too deep",
         R"({"objects": [{"name": "A", "components": [{"type": "Depot", "routes": )" +
             std::string(3000, '[') + std::string(3000, ']') + "}]}]}",
         "nested deeper than 128 levels"},
        {"same name twice among siblings",
         R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "C"}, {"name": "B"}]}]})",
         "/A/B: a sibling has the same name"},
        {"same name twice at the top", R"({"objects": [{"name": "A"}, {"name": "A"}]})",
         "/A: another top-level object has the same name"},
    };
    for (const BadCase& c : cases) {
        TestWorld w{registerTypes};
        w.engine->createObject("Previous");
        const std::string err = w.loadScene(c.json);
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.name << ": " << err.substr(0, 400);
        EXPECT_NE(err.find("test.json"), std::string::npos) << c.name;
        // Nothing of the refused file is left; the previous scene stays.
        EXPECT_EQ(w.engine->allObjects().size(), 1u) << c.name;
        EXPECT_NE(w.engine->findByPath("/Previous"), nullptr) << c.name;
    }
}

TEST(SceneFileTest, OneLoadNamesEveryProblemOfTheFile) {
    TestWorld w{registerTypes};
    const std::string err = w.loadScene(R"({"objects": [
        {"name": "A", "layer": 99, "components": [{"type": "Nope"}, {"type": "Depot", "binz": 1, "bins": "x"}]},
        {"name": "B", "components": [{"type": "Depot", "zone": "/Nowhere"}]}]})");
    const char* expected[] = {"/A: layer", "unknown component type \"Nope\"", "Depot.binz: unknown field",
                              "Depot.bins: expected an integer", "/B: Depot.zone: dangling reference"};
    for (const char* e : expected) EXPECT_NE(err.find(e), std::string::npos) << e << " in:\n" << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;  // one problem a line
    EXPECT_TRUE(w.engine->allObjects().empty());
}

TEST(SceneFileTest, SyntaxErrorNamesFileAndLineAndThePreviousSceneStays) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("binrun_scene_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "build.json") << R"({"scenes": ["0_good.json", "1_bad.json"]})";
        std::ofstream(dir / "0_good.json") << R"({"objects": [{"name": "Good"}]})";
        std::ofstream(dir / "1_bad.json") << "{\"objects\": [\n  {\"name\": \"A\",\n   \"tag\": }\n]}";
    }
    TestWorld w{registerTypes};
    w.engine->scenes().setFolder(dir.string());
    ASSERT_EQ(w.engine->scenes().readBuildList(), "");
    w.engine->scenes().loadScene(0);
    w.frames(1);
    EXPECT_EQ(w.engine->scenes().activeIndex(), 0);
    w.engine->scenes().loadScene(1);
    w.frames(1);
    EXPECT_EQ(w.engine->scenes().activeIndex(), 0);
    EXPECT_NE(w.engine->findByPath("/Good"), nullptr);
    const std::string err = w.engine->scenes().lastError();
    EXPECT_NE(err.find("1_bad.json:3:"), std::string::npos) << err;
    EXPECT_NE(err.find("syntax error"), std::string::npos) << err;
    w.engine->scenes().loadScene(7);
    w.frames(1);
    EXPECT_NE(w.engine->scenes().lastError().find("no scene with build index 7"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(SceneFileTest, LoadReplacesSceneButKeepsSurvivors) {
    TestWorld w{registerTypes};
    ASSERT_EQ(w.loadScene(R"({"objects": [{"name": "Keep", "keepAlive": true}, {"name": "Go"}]})"), "");
    ObjectRef go(w.engine->findByPath("/Go"));
    ASSERT_EQ(w.loadScene(R"({"objects": [{"name": "New"}]})"), "");
    EXPECT_FALSE(go);
    EXPECT_NE(w.engine->findByPath("/Keep"), nullptr);
    EXPECT_NE(w.engine->findByPath("/New"), nullptr);
}

TEST(SceneFileTest, StaticsKeepTheirValuesAcrossLoads) {
    TestWorld w{registerTypes};
    Depot::fleet = 9;
    ASSERT_EQ(w.loadScene(kGood), "");
    ASSERT_EQ(w.loadScene(R"({"objects": []})"), "");
    EXPECT_EQ(Depot::fleet, 9);
    const FieldInfo* f = w.registry.find("Depot")->staticField("fleet");
    EXPECT_EQ(f->save(nullptr), 9);
}

}  // namespace
