/*
 * Loads scenes written as JSON into a small engine world and checks the resulting objects, fields
 * and references, or the error text. The Depot component supplies the field kinds, and its
 * reflected names are the keys used in the JSON. A good load returns an empty error and replaces
 * the scene, while a refused one returns messages and leaves the earlier objects in place. Later
 * tests write real files into a temporary folder, to cover the build list and content files that
 * are built under an object when the scene values match.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

// Scenes store the number of the enumerator, so "fuel": 1 loads as Electric. Reordering these
// would change what the JSON below means.
enum class Fuel { Diesel, Electric };

// A plain value type, not a component. Its own reflect lets it be loaded as an element of a list,
// and gives error paths such as routes[0].stops[0].time.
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

// Holds one field for each kind the loader must handle: numbers, text, vectors, colour,
// enumeration, references, and lists of references and of nested values. A new field needs a line
// in reflect as well, since a key that is not registered there is refused as unknown.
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
    // Written in JSON as an object's path, like zone, but it resolves to the Depot on that object.
    // An object without one is an error, while zone accepts any object.
    Ref<Depot> twin;
    std::vector<ObjectRef> trucks;
    std::vector<Route> routes;
    // One value for the whole process, shared by all the worlds the tests create, so a test that
    // changes it changes it for those that run later.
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
        // Registered apart from the instance fields: it is looked up through staticField and saved
        // without an object.
        r.staticField("fleet", &Depot::fleet);
    }
};

void registerTypes(Registry& r) {
    r.add<Depot>("Depot");
}

// The first Depot names "/Depot/Zone" and "/Other", which come later in the text, so references
// can only be resolved once the objects exist. The null in "trucks" is an allowed empty reference,
// not a dangling one.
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
    // An empty string means the load succeeded; the assertion prints the loader's message
    // otherwise.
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
    // The last pair of "#336699" is 0x99, or 153, and 153 / 255 gives 0.6 for blue.
    EXPECT_NEAR(d->paint.b, 0x99 / 255.0f, 1e-6);

    // Save every field and load it into a fresh component: the same values come back.
    const TypeInfo* t = w.registry.find("Depot");
    auto* copy = w.engine->createObject("Copy")->addComponent<Depot>();
    LoadContext ctx;
    // References are saved as paths, so loading them back needs a way to turn a path into an
    // object. The first scene is still in place, so the paths find the same targets.
    ctx.resolve = [&](const std::string& p) { return w.engine->findByPath(p); };
    for (const FieldInfo& f : t->fields) ASSERT_EQ(f.load(copy, f.save(d), ctx), "") << f.name;
    // Values are compared in their saved form, which needs no equality operator on Depot, Route or
    // Stop. A separate pass after all the loads also shows that loading one field did not disturb
    // another.
    for (const FieldInfo& f : t->fields) EXPECT_EQ(f.save(copy), f.save(d)) << f.name;
}

struct BadCase {
    std::string name;
    std::string json;
    std::string expected;  // a part of the message
};

// Children nested `depth` objects deep.
std::string nestedObjects(int depth) {
    // A depth of 2 gives {"objects": [{"name": "N", "children": [{"name": "N", "children":
    // []}]}]}. The innermost object has an empty list, and the last "]}" closes the outer
    // "objects".
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST(SceneFileTest, BadFilesAreRefusedWithAMessageNamingThePlace) {
    // The large integers are chosen to look valid if cut to 32 bits: 4294967296 would become 0,
    // 4294967297 would become layer 1, and 8589934593 would become 1, which is Electric. A loader
    // that narrows before checking the range would accept them. In the 1e999 case, 2:29 is the
    // line and column where the number begins. Depth 60 exceeds the limit of 48 objects, and 3000
    // brackets exceed the limit of 128 levels.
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
        // A fresh world for each case keeps one case's outcome from affecting the next. The single
        // object made here is what the count of 1 below stands for.
        TestWorld w{registerTypes};
        w.engine->createObject("Previous");
        const std::string err = w.loadScene(c.json);
        // Only a part of the message is matched, so wording around it may change. The printed text
        // is cut to 400 characters because some inputs are thousands long.
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.name << ": " << err.substr(0, 400);
        EXPECT_NE(err.find("test.json"), std::string::npos) << c.name;
        // Nothing of the refused file is left; the previous scene stays.
        EXPECT_EQ(w.engine->allObjects().size(), 1u) << c.name;
        EXPECT_NE(w.engine->findByPath("/Previous"), nullptr) << c.name;
    }
}

TEST(SceneFileTest, OneLoadNamesEveryProblemOfTheFile) {
    TestWorld w{registerTypes};
    // The problems are of different kinds and sit in both objects. The reference in B must still
    // be checked although A has already failed, so the loader has to collect messages instead of
    // stopping at the first.
    const std::string err = w.loadScene(R"({"objects": [
        {"name": "A", "layer": 99, "components": [{"type": "Nope"}, {"type": "Depot", "binz": 1, "bins": "x"}]},
        {"name": "B", "components": [{"type": "Depot", "zone": "/Nowhere"}]}]})");
    const char* expected[] = {"/A: layer", "unknown component type \"Nope\"", "Depot.binz: unknown field",
                              "Depot.bins: expected an integer", "/B: Depot.zone: dangling reference"};
    for (const char* e : expected) EXPECT_NE(err.find(e), std::string::npos) << e << " in:\n" << err;
    // Five problems joined by line breaks give four of them, with none after the last.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;  // one problem a line
    EXPECT_TRUE(w.engine->allObjects().empty());
}

TEST(SceneFileTest, SyntaxErrorNamesFileAndLineAndThePreviousSceneStays) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("binrun_scene_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // Each stream is a temporary that closes at the end of its statement, so the text is on
        // disk before the scenes are read. The order in "scenes" gives the build indices: the good
        // file is 0 and the bad one is 1.
        std::ofstream(dir / "build.json") << R"({"scenes": ["0_good.json", "1_bad.json"]})";
        std::ofstream(dir / "0_good.json") << R"({"objects": [{"name": "Good"}]})";
        std::ofstream(dir / "1_bad.json") << "{\"objects\": [\n  {\"name\": \"A\",\n   \"tag\": }\n]}";
    }
    TestWorld w{registerTypes};
    w.engine->scenes().setFolder(dir.string());
    ASSERT_EQ(w.engine->scenes().readBuildList(), "");
    w.engine->scenes().loadScene(0);
    // The result of a load is looked at only after a frame has run.
    w.frames(1);
    EXPECT_EQ(w.engine->scenes().activeIndex(), 0);
    w.engine->scenes().loadScene(1);
    w.frames(1);
    // The failed load of scene 1 must leave both the index and the objects of scene 0 as they
    // were.
    EXPECT_EQ(w.engine->scenes().activeIndex(), 0);
    EXPECT_NE(w.engine->findByPath("/Good"), nullptr);
    const std::string err = w.engine->scenes().lastError();
    // The stray brace after "tag" is on the third line of the file, hence the 3.
    EXPECT_NE(err.find("1_bad.json:3:"), std::string::npos) << err;
    EXPECT_NE(err.find("syntax error"), std::string::npos) << err;
    // The build list has two entries, so 7 is out of range. It is reported through lastError like
    // a bad file.
    w.engine->scenes().loadScene(7);
    w.frames(1);
    EXPECT_NE(w.engine->scenes().lastError().find("no scene with build index 7"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(SceneFileTest, LoadReplacesSceneButKeepsSurvivors) {
    TestWorld w{registerTypes};
    ASSERT_EQ(w.loadScene(R"({"objects": [{"name": "Keep", "keepAlive": true}, {"name": "Go"}]})"), "");
    // Held as a reference rather than a raw pointer, so that it can still be tested after the load
    // has destroyed the object.
    ObjectRef go(w.engine->findByPath("/Go"));
    ASSERT_EQ(w.loadScene(R"({"objects": [{"name": "New"}]})"), "");
    // "Go" lacks keepAlive and is destroyed, which empties the reference. "Keep" stays at its path
    // beside the new scene's objects.
    EXPECT_FALSE(go);
    EXPECT_NE(w.engine->findByPath("/Keep"), nullptr);
    EXPECT_NE(w.engine->findByPath("/New"), nullptr);
}

TEST(SceneFileTest, StaticsKeepTheirValuesAcrossLoads) {
    TestWorld w{registerTypes};
    // Set to something other than the initial 3, so a load that reset statics would be noticed.
    Depot::fleet = 9;
    ASSERT_EQ(w.loadScene(kGood), "");
    ASSERT_EQ(w.loadScene(R"({"objects": []})"), "");
    EXPECT_EQ(Depot::fleet, 9);
    const FieldInfo* f = w.registry.find("Depot")->staticField("fleet");
    // A static field belongs to no instance, so it is saved from a null object.
    EXPECT_EQ(f->save(nullptr), 9);
}

}  // namespace

// ---- content kept in its own file ---------------------------------------------------------------

namespace {

// A scene folder of its own, removed after the test.
struct SceneFolder {
    std::filesystem::path dir;
    SceneFolder() {
        // The process id separates test runs going on at once, and the counter separates folders
        // made within one process.
        static int made = 0;
        dir = std::filesystem::temp_directory_path() /
              ("binrun_content_test_" + std::to_string(getpid()) + "_" + std::to_string(++made));
        // Makes both the folder and "levels" inside it. An output stream does not create
        // directories, so write("levels/one.json", ...) depends on this.
        std::filesystem::create_directories(dir / "levels");
    }
    // Runs also when a failed ASSERT returns early from a test, so the folder does not stay
    // behind.
    ~SceneFolder() { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

// Answers for "level" alone. Other names give nullopt, which the loader reports as a value the
// game does not provide; the "mood" case relies on that.
SceneValues levelIs(int level) {
    return [level](const std::string& name) -> std::optional<int> {
        if (name == "level") return level;
        return std::nullopt;
    };
}

std::vector<std::string> pathsInOrder(const Engine& e) {
    // Keeps the engine's own order instead of sorting, since the order of building is what the
    // comparison is about.
    std::vector<std::string> out;
    for (const GameObject* o : e.allObjects()) out.push_back(o->path());
    return out;
}

}  // namespace

TEST(SceneFileTest, ContentFilesBuildInPlaceAndOnlyWhereTheValuesAsk) {
    SceneFolder f;
    // Paths inside a content file are those of the whole scene: its "Run" is /Levels/L1/Run,
    // because L1 names the file, and "/Depot" lies outside the file altogether.
    f.write("levels/one.json", R"({"comment": "level one", "objects": [{"name": "Run",
        "components": [{"type": "Depot", "bins": 1, "zone": "/Depot", "twin": "/Levels/L1/Run"}]}]})");
    f.write("levels/two.json", R"({"objects": [{"name": "Run", "components": [{"type": "Depot", "bins": 2,
        "zone": "/Levels/L2/Run/Gate"}], "children": [{"name": "Gate"}]}, {"name": "Extra"}]})");
    // L2 has a child of its own besides the content, which shows that the content is added after
    // "Own" and before "After". The Depot at the top refers to an object that exists only once
    // level two's content is built.
    f.write("scene.json", R"({"objects": [
        {"name": "Depot", "components": [{"type": "Depot", "twin": "/Levels/L2/Run"}]},
        {"name": "Levels", "children": [
            {"name": "L1", "content": "levels/one.json", "buildIf": {"level": 1}},
            {"name": "L2", "children": [{"name": "Own"}], "content": "levels/two.json", "buildIf": {"level": 2}}]},
        {"name": "After"}]})");
    // The same scene written in one file: what the content makes must be built in the same order.
    const std::string inPlace = R"({"objects": [
        {"name": "Depot", "components": [{"type": "Depot", "twin": "/Levels/L2/Run"}]},
        {"name": "Levels", "children": [{"name": "L1"}, {"name": "L2", "children": [{"name": "Own"},
            {"name": "Run", "components": [{"type": "Depot", "bins": 2, "zone": "/Levels/L2/Run/Gate"}],
             "children": [{"name": "Gate"}]}, {"name": "Extra"}]}]},
        {"name": "After"}]})";

    TestWorld w{registerTypes};
    SceneBuildOptions options;
    options.values = levelIs(2);
    SceneBuild b = SceneFile::load(*w.engine, f.path("scene.json"), options);
    ASSERT_EQ(b.error, "");
    // The load only returns the new root objects. They become the scene when ownership is moved to
    // the engine here, so the lookups by path must come after this.
    w.engine->replaceScene(std::move(b.roots));
    const std::vector<std::string> built = pathsInOrder(*w.engine);
    EXPECT_EQ(w.engine->findByPath("/Levels/L1")->childCount(), 0u);  // level one's content is left out
    const Depot* run = w.engine->findByPath("/Levels/L2/Run")->getComponent<Depot>();
    EXPECT_EQ(run->bins, 2);
    EXPECT_EQ(run->zone.get(), w.engine->findByPath("/Levels/L2/Run/Gate"));
    // This resolves only if references wait until the content has been built too, as the Depot
    // comes first in the scene file.
    EXPECT_EQ(w.engine->findByPath("/Depot")->getComponent<Depot>()->twin.get(), run);

    TestWorld same{registerTypes};
    ASSERT_EQ(same.loadScene(inPlace), "");
    // The order must match object by object: Depot, Levels, L1, L2 and what is under it, then
    // After.
    EXPECT_EQ(built, pathsInOrder(*same.engine));

    // The scene checks build every content, whatever the values say.
    TestWorld all{registerTypes};
    // The values still say level 2, so finding level one's "Run" shows that this setting overrides
    // the condition.
    options.allContent = true;
    SceneBuild every = SceneFile::load(*all.engine, f.path("scene.json"), options);
    ASSERT_EQ(every.error, "");
    all.engine->replaceScene(std::move(every.roots));
    EXPECT_EQ(all.engine->findByPath("/Levels/L1/Run")->getComponent<Depot>()->bins, 1);
    EXPECT_NE(all.engine->findByPath("/Levels/L2/Extra"), nullptr);
}

TEST(SceneFileTest, ALoadAsksTheGameForTheValuesEachTime) {
    SceneFolder f;
    f.write("build.json", R"({"scenes": ["0_levels.json"]})");
    f.write("0_levels.json",
            R"({"objects": [{"name": "L1", "content": "levels/one.json", "buildIf": {"level": 1}},
        {"name": "L2", "content": "levels/two.json", "buildIf": {"level": 2}}]})");
    f.write("levels/one.json", R"({"objects": [{"name": "One"}]})");
    f.write("levels/two.json", R"({"objects": [{"name": "Two"}]})");
    TestWorld w{registerTypes};
    w.engine->scenes().setFolder(f.dir.string());
    ASSERT_EQ(w.engine->scenes().readBuildList(), "");
    int level = 1;
    // The callback captures the variable by reference, so it reports whatever level holds at the
    // time of the call. The loop below must therefore reuse this variable and not declare its own.
    w.engine->scenes().setValues([&level](const std::string& name) -> std::optional<int> {
        if (name == "level") return level;
        return std::nullopt;
    });
    for (level = 1; level <= 2; ++level) {
        // The same index is loaded both times. Only the value has changed, so an answer remembered
        // from the first load would build One again instead of Two.
        w.engine->scenes().loadScene(0);
        w.frames(1);
        ASSERT_EQ(w.engine->scenes().lastError(), "");
        // Both objects are checked for presence and absence: at level 1 only One exists, at level
        // 2 only Two.
        EXPECT_EQ(w.engine->findByPath("/L1/One") != nullptr, level == 1);
        EXPECT_EQ(w.engine->findByPath("/L2/Two") != nullptr, level == 2);
    }
}

TEST(SceneFileTest, BadContentIsRefusedWithAMessageNamingTheFileAndThePlace) {
    struct ContentCase {
        std::string name;
        std::string group;    // the keys of /G besides its name
        std::string content;  // levels/c.json
        std::string expected;
    };
    // The messages differ in what they name: a fault in the text gives the content file and line,
    // a fault in a field gives the file and the object's path in the whole scene, such as /G/A.
    // The content file that names itself is refused at its first "content" key, so it cannot
    // recurse. Names are compared across the object's own children and its content together.
    const ContentCase cases[] = {
        {"missing file", R"("content": "levels/none.json")", "", "levels/none.json: cannot open"},
        {"syntax error in the content", R"("content": "levels/c.json")", "{\"objects\": [\n {\"name\": }]}",
         "levels/c.json:2:"},
        {"bad field in the content", R"("content": "levels/c.json")",
         R"({"objects": [{"name": "A", "components": [{"type": "Depot", "bins": "x"}]}]})",
         "levels/c.json: /G/A: Depot.bins: expected an integer"},
        {"dangling reference from the content", R"("content": "levels/c.json")",
         R"({"objects": [{"name": "A", "components": [{"type": "Depot", "zone": "/G/Nowhere"}]}]})",
         "/G/A: Depot.zone: dangling reference"},
        {"not a content file", R"("content": "levels/c.json")", R"([{"name": "A"}])",
         "levels/c.json: a content file is an object with an \"objects\" array"},
        {"outside the scene folder", R"("content": "../elsewhere.json")", "",
         "content: \"../elsewhere.json\" must name a file inside the scene folder"},
        {"absolute path", R"("content": "/etc/passwd")", "", "must name a file inside the scene folder"},
        {"not a file name", R"("content": 7)", "", "/G: content: expected the name of a content file"},
        {"content in a content file", R"("content": "levels/c.json")",
         R"({"objects": [{"name": "A", "content": "levels/c.json"}]})",
         "/G/A: content: a content file names no content of its own"},
        {"a name twice, own child and content", R"("children": [{"name": "A"}], "content": "levels/c.json")",
         R"({"objects": [{"name": "A"}]})", "/G/A: a sibling has the same name"},
        {"condition without content", R"("buildIf": {"level": 1})", "",
         "/G: buildIf: only an object with \"content\" has something to leave out"},
        {"value the game does not provide", R"("content": "levels/c.json", "buildIf": {"mood": 1})",
         R"({"objects": []})", "/G: buildIf.mood: the game provides no scene value of that name"},
        {"value not an integer", R"("content": "levels/c.json", "buildIf": {"level": "one"})",
         R"({"objects": []})", "/G: buildIf.level: expected an integer"},
        {"empty condition", R"("content": "levels/c.json", "buildIf": {})", R"({"objects": []})",
         "/G: buildIf: expected an object of scene values"},
    };
    for (const ContentCase& c : cases) {
        SceneFolder f;
        // The group is spliced in after a comma, so it must hold at least one key. With "content":
        // 7 the scene becomes {"objects": [{"name": "G", "content": 7}]}.
        f.write("scene.json", R"({"objects": [{"name": "G", )" + c.group + "}]}");
        // An empty text means the case needs no content file, so none is written.
        if (!c.content.empty()) f.write("levels/c.json", c.content);
        TestWorld w{registerTypes};
        w.engine->createObject("Previous");
        SceneBuildOptions options;
        // The conditions are judged against level 1, and "level" is the one name with a value.
        options.values = levelIs(1);
        SceneBuild b = SceneFile::load(*w.engine, f.path("scene.json"), options);
        EXPECT_NE(b.error.find(c.expected), std::string::npos) << c.name << ": " << b.error;
        // An error comes with no roots, so a caller has nothing half-built to install. The engine
        // is checked separately below, since objects could have been created in it during the
        // attempt.
        EXPECT_TRUE(b.roots.empty()) << c.name;
        EXPECT_EQ(w.engine->allObjects().size(), 1u) << c.name;  // nothing of the refused file is left
    }
}
