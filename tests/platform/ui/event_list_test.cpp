/*
 * These tests load small JSON scenes whose button carries a list of event calls, then check which
 * calls ran and in what order. CallLog is the recording end: the scene names its operations as
 * strings, loading binds them to the live component, and invoking the button's list fills `seen`.
 * The first test follows that path through to a destroyed target. The second feeds one malformed
 * list at a time and checks that the load is refused with a message pointing at the faulty entry.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/ui_types.h"
#include "support/test_world.h"

using namespace binrun;

namespace {

// Keeps what the calls brought, in order.
class CallLog : public Component {
  public:
    // Holds numbers only. A ping goes in as -1, so its place among the adds stays visible.
    std::vector<int> seen;
    void add(int n) { seen.push_back(n); }
    void ping() { seen.push_back(-1); }
    // Takes two parameters, so that a call with a JSON array as its argument has something to bind
    // to.
    void addIf(int n, bool really) {
        if (really) seen.push_back(n);
    }
    // The strings given here are what a scene writes under "op" and what the expected error
    // messages quote, so renaming one means changing both.
    static void reflect(Reflect<CallLog>& r) {
        r.field("seen", &CallLog::seen);
        r.op("add", &CallLog::add);
        r.op("ping", &CallLog::ping);
        r.op("addIf", &CallLog::addIf);
    }
};

void registerTypes(Registry& r) {
    registerUiTypes(r);
    r.add<CallLog>("CallLog");
}

// `calls` is pasted in unchecked as the value of onClick and has to be a complete JSON array. Log
// stands first, Bare has no components at all, and Play owns the button.
std::string sceneWithCalls(const std::string& calls) {
    return R"({"objects": [{"name": "Log", "components": [{"type": "CallLog"}]},
                           {"name": "Bare"},
                           {"name": "Play", "components": [{"type": "Button", "onClick": )" +
           calls + "}]}]}";
}

TEST(EventListTest, ResolvesAtLoadAndRunsInOrder) {
    test::TestWorld w{registerTypes};
    // The target "/Log" is written before the object it names is built: references resolve after.
    ASSERT_EQ(
        w.loadScene(sceneWithCalls(R"([{"target": "/Log", "component": "CallLog", "op": "add", "arg": 2},
                                            {"target": "/Log", "component": "CallLog", "op": "ping"},
                                            {"target": "/Log", "component": "CallLog", "op": "add", "arg": 7},
                                            {"target": "/Log", "component": "CallLog", "op": "addIf", "arg": [5, false]},
                                            {"target": "/Log", "component": "CallLog", "op": "addIf", "arg": [6, true]}])")),
        "");
    auto* log = w.engine->findByPath("/Log")->getComponent<CallLog>();
    auto* play = w.engine->findByPath("/Play")->getComponent<Button>();
    // invoke() counts the calls it made, not their effects: addIf(5, false) ran but recorded
    // nothing, so the count is 5 while `seen` has four entries.
    EXPECT_EQ(play->onClick.invoke(), 5);
    EXPECT_EQ(log->seen, (std::vector<int>{2, -1, 7, 6}));  // two arguments come as [a, b]

    // "GameObject" stands for the object itself: SetActive switches it.
    EventList show;
    // This list is built in code with a ready ObjectRef, so no path has to be resolved by a scene
    // load.
    show.calls.push_back({ObjectRef(w.engine->findByPath("/Bare")), "GameObject", "SetActive", false});
    EXPECT_EQ(show.invoke(), 1);
    EXPECT_FALSE(w.engine->findByPath("/Bare")->activeSelf());

    // A target destroyed since the load is skipped, the others still run.
    w.engine->destroy(w.engine->findByPath("/Log"));
    // From here on `log` must not be used, since its object has been destroyed.
    w.frames(1);
    // All five calls aim at /Log, so none is left to count.
    EXPECT_EQ(play->onClick.invoke(), 0);
}

TEST(EventListTest, ABadEntryRefusesTheSceneByName) {
    struct Case {
        const char* calls;
        // Each string has to occur somewhere in the message; their order and the text between them
        // are not checked.
        std::vector<std::string> mentions;
    };
    // The first case puts a good call before the bad one, so "[1]" shows that entries are counted
    // from zero and that the faulty one is named.
    const Case cases[] = {
        {R"([{"target": "/Log", "component": "CallLog", "op": "ping"},
             {"target": "/Log", "component": "Catalogue", "op": "ping"}])",
         {"/Play", "onClick", "[1]", "unknown component type \"Catalogue\""}},
        {R"([{"target": "/Log", "component": "CallLog", "op": "pong"}])",
         {"[0]", "CallLog has no operation \"pong\""}},
        {R"([{"target": "/Log", "component": "CallLog", "op": "add", "arg": "three"}])",
         {"[0]", "CallLog.add takes an int, not a string"}},
        {R"([{"target": "/Bare", "component": "CallLog", "op": "ping"}])",
         {"[0]", "event target \"/Bare\" has no CallLog"}},
        {R"([{"target": "/Nowhere", "component": "CallLog", "op": "ping"}])", {"[0].target", "/Nowhere"}},
        {R"([{"target": "/Log", "op": "ping"}])", {"[0]", "an event call is"}},
        {R"([{"target": "/Log", "component": "CallLog", "op": "ping", "args": 1}])",
         {"unknown key \"args\""}},
        {R"([{"target": "/Log", "component": "CallLog", "op": "addIf", "arg": [5, "yes"]}])",
         {"[0]", "CallLog.addIf takes an int and a bool, not an int and a string"}},
        {R"([{"target": "/Log", "component": "CallLog", "op": "addIf", "arg": 5}])",
         {"[0]", "CallLog.addIf takes an int and a bool, not an int"}},
        {R"([{"target": "/Bare", "component": "GameObject", "op": "SetActive", "arg": 1}])",
         {"[0]", "GameObject has one operation, SetActive, taking a bool"}},
        {R"([{"target": "/Nowhere", "component": "GameObject", "op": "SetActive", "arg": true}])",
         {"[0].target", "/Nowhere"}},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps one refused load from affecting the next, and makes the
        // empty-roots check below meaningful.
        test::TestWorld w{registerTypes};
        const std::string err = w.loadScene(sceneWithCalls(c.calls));
        for (const std::string& m : c.mentions)
            EXPECT_NE(err.find(m), std::string::npos) << err << "\n  wants: " << m;
        EXPECT_TRUE(w.engine->roots().empty()) << c.calls;  // nothing of a refused scene is put in
    }
}

}  // namespace
