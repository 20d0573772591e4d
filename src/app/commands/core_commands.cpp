// The console's core commands: scenes, frames and game time, components' fields and operations,
// statics, the scene graph, the progress record, the log, keys, the random seed and the time scale.

#include <cstdint>
#include <optional>
#include <sstream>

#include "app/commands/commands.h"
#include "app/console.h"
#include "app/game_app.h"
#include "platform/core/checked.h"
#include "platform/core/reflection.h"

namespace binrun {

namespace {

// Bounds on what one command may ask for, so each answers within seconds: 100000 frames take about a
// minute of the gameplay scene at worst and are 28 minutes of play.
constexpr long long kMaxFrames = 100'000;
// That is 60 frames a second, which leaves 10000 frames spare under kMaxFrames. At a time scale of
// 0.5 the frame limit comes first, after about 833 s of game time.
constexpr double kMaxSeconds = 1500;  // 90000 frames at a time scale of 1
constexpr double kMinTimeScale = 0.000001;

Engine& engineOf(Console& console) {
    return console.app().engine();
}

// Walks depth first and returns the object with its whole subtree. Inactive objects are included,
// and active is the object's own flag, so a child can read true under a parent that is switched
// off.
json treeOf(const GameObject& o) {
    json comps = json::array();
    // A destroyed component can still be in the list, so it is filtered out here; one without type
    // information is shown as a question mark and not dropped.
    for (const auto& c : o.components())
        if (!c->destroyed()) comps.push_back(c->type() ? c->type()->name : "?");
    json kids = json::array();
    for (GameObject* ch : o.children()) kids.push_back(treeOf(*ch));
    return {{"name", o.name},           {"tag", o.tag},        {"layer", o.layer},
            {"active", o.activeSelf()}, {"components", comps}, {"children", kids}};
}

// "TYPE.MEMBER" -> type and member.
bool splitMember(const std::string& s, std::string& type, std::string& member) {
    // Splits at the first dot: A.b.c gives A and b.c. A missing dot, or one at either end, is
    // refused before the outputs are touched, so neither part is ever empty on success.
    const size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    type = s.substr(0, dot);
    member = s.substr(dot + 1);
    return true;
}

// The component and field named by PATH and TYPE.FIELD, or why there is none.
std::string fieldOf(Engine& e, const std::string& path, const std::string& member, Component*& comp,
                    const FieldInfo*& field) {
    // Each check needs the result of the one before, so the message names the first thing that is
    // missing. An empty string means comp and field are both set; after an error comp may be set
    // with field still null, so callers must test the string first.
    std::string type, name;
    if (!splitMember(member, type, name)) return "expected TYPE.FIELD, got " + member;
    GameObject* o = e.findByPath(path);
    if (!o) return "no object at " + path;
    comp = o->componentOfType(type);
    if (!comp) return path + " has no " + type;
    field = comp->type()->field(name);
    if (!field) return type + " has no field " + name;
    return "";
}

// Writes a field (or a static, with no component) from the JSON text typed after it.
std::string loadField(Engine& e, const FieldInfo& f, Component* c, const std::string& text) {
    LoadContext ctx;
    // Lets the loader turn an object path in the JSON into the object itself.
    ctx.resolve = [&e](const std::string& p) { return e.findByPath(p); };
    // The result is the loader's error text, empty when the value was written.
    return f.load(c, parseValue(text), ctx);
}

ConsoleResult help(Console& console, const ConsoleArgs&) {
    return {console.help(), ""};
}

ConsoleResult load(Console& console, const ConsoleArgs& a) {
    long long n;
    if (a.words.size() != 1 || !parseInteger(a.words[0], n)) return ConsoleResult::fail("usage: load N");
    // The number is parsed as 64 bits, so it has to be narrowed with a check: 4294967297 is
    // refused here, where a plain cast would usually wrap it to scene 1.
    const std::optional<int> index = checkedNarrow<int>(n);
    if (!index) return ConsoleResult::fail("no scene with build index " + a.words[0]);
    std::string err = console.app().loadScene(*index);
    if (!err.empty()) return ConsoleResult::fail(err);
    // Answers with the index that is active after the load, read back from the engine and not
    // echoed from the argument.
    return {engineOf(console).scenes().activeIndex(), ""};
}

ConsoleResult frames(Console& console, const ConsoleArgs& a) {
    long long n;
    if (a.words.size() != 1 || !parseInteger(a.words[0], n) || n < 0)
        return ConsoleResult::fail("usage: frames N");
    if (n > kMaxFrames)
        return ConsoleResult::fail("frames: at most " + std::to_string(kMaxFrames) +
                                   " frames a command, got " + a.words[0]);
    // Zero is allowed and runs nothing, which makes it a way to read the counter: the answer is
    // the engine's frame count, not the number of frames run here.
    for (long long i = 0; i < n; ++i) console.app().frame();
    return {engineOf(console).time().frameCount, ""};
}

// Runs frames until `s` seconds of one of the clocks have passed: at most kMaxSeconds, and at most
// kMaxFrames frames. A near-frozen clock (a time scale of 0.00001 while a panel is up) stops at the
// frame limit, and the answer says how far it got.
ConsoleResult advance(Console& console, const ConsoleArgs& a, const char* name,
                      const double GameTime::*clock) {
    double s;
    if (a.words.size() != 1 || !parseNumber(a.words[0], s) || s < 0)
        return ConsoleResult::fail(std::string("usage: ") + name + " S");
    if (s > kMaxSeconds)
        return ConsoleResult::fail(std::string(name) + ": at most " +
                                   std::to_string(static_cast<int>(kMaxSeconds)) + " s a command, got " +
                                   a.words[0]);
    GameApp& app = console.app();
    // Must stay a reference: the loop below reads the clock again after each frame, and a copy
    // would never move.
    const GameTime& time = app.engine().time();
    // The target is relative to the present: 2 s asked for at 10 s ends at 12 s. The member
    // pointer picks which clock is read.
    const double start = time.*clock, end = start + s;
    long long frames = 0;
    // Only whole frames are run, so the clock may end slightly past the target. The 1e-9 slack
    // absorbs rounding in the summed frame times; without it a clock at 11.9999999999 of 12 would
    // cost one more frame. Zero seconds run no frame.
    for (; time.*clock < end - 1e-9 && frames < kMaxFrames; ++frames) app.frame();
    const double now = time.*clock;
    // Repeats the loop's clock test to tell its two exits apart, so reaching the target on the
    // very last permitted frame still counts as success.
    if (now < end - 1e-9) {
        std::ostringstream why;
        why << name << ": stopped after " << frames << " frames with " << (now - start) << " of " << s
            << " s of game time passed (game time " << now << " s; the time scale is " << time.timeScale
            << ")";
        return ConsoleResult::fail(why.str());
    }
    return {now, ""};
}

// Counts game time, which the time scale stretches: at a scale of 0.5, 10 s take about 1200
// frames, against 600 at a scale of 1.
ConsoleResult seconds(Console& console, const ConsoleArgs& a) {
    return advance(console, a, "seconds", &GameTime::time);
}

// Counts the unscaled clock, so it still gets through a panel that has nearly frozen game time.
ConsoleResult realtime(Console& console, const ConsoleArgs& a) {
    return advance(console, a, "realtime", &GameTime::unscaledTime);
}

ConsoleResult call(Console& console, const ConsoleArgs& a) {
    if (a.words.size() < 2) return ConsoleResult::fail("usage: call PATH TYPE.OP [ARG]");
    Engine& e = engineOf(console);
    std::string type, op;
    if (!splitMember(a.words[1], type, op)) return ConsoleResult::fail("expected TYPE.OP, got " + a.words[1]);
    GameObject* o = e.findByPath(a.words[0]);
    if (!o) return ConsoleResult::fail("no object at " + a.words[0]);
    Component* c = o->componentOfType(type);
    if (!c) return ConsoleResult::fail(a.words[0] + " has no " + type);
    // The argument is taken from the raw line after the second word, so JSON with spaces in it
    // stays in one piece. Without an argument the operation is given a JSON null.
    json arg = a.words.size() > 2 ? parseValue(a.rawRest(2)) : json();
    Engine::CallResult r = e.call(*c, op, arg);
    if (!r.error.empty()) return ConsoleResult::fail(r.error);
    return {r.value, ""};
}

ConsoleResult get(Console& console, const ConsoleArgs& a) {
    if (a.words.size() != 2) return ConsoleResult::fail("usage: get PATH TYPE.FIELD");
    Component* c = nullptr;
    const FieldInfo* f = nullptr;
    // Past this test both pointers are set, and the field is read from the component without
    // changing it.
    if (std::string err = fieldOf(engineOf(console), a.words[0], a.words[1], c, f); !err.empty())
        return ConsoleResult::fail(err);
    return {f->save(c), ""};
}

ConsoleResult set(Console& console, const ConsoleArgs& a) {
    if (a.words.size() < 3) return ConsoleResult::fail("usage: set PATH TYPE.FIELD JSON");
    Engine& e = engineOf(console);
    Component* c = nullptr;
    const FieldInfo* f = nullptr;
    if (std::string err = fieldOf(e, a.words[0], a.words[1], c, f); !err.empty())
        return ConsoleResult::fail(err);
    // A failed load returns before the component is notified, so onFieldWritten runs only after a
    // successful write.
    if (std::string err = loadField(e, *f, c, a.rawRest(2)); !err.empty())
        return ConsoleResult::fail(a.words[1] + ": " + err);
    // Tells the component that a field was changed from outside. It comes before the value is read
    // back, so the answer includes anything the component adjusts in response.
    c->onFieldWritten();
    return {f->save(c), ""};
}

ConsoleResult staticField(Console& console, const ConsoleArgs& a) {
    if (a.words.empty()) return ConsoleResult::fail("usage: static TYPE.FIELD [JSON]");
    Engine& e = engineOf(console);
    std::string type, name;
    if (!splitMember(a.words[0], type, name)) return ConsoleResult::fail("expected TYPE.FIELD");
    // A static belongs to the class, so the type comes from the registry and no object has to
    // exist in the scene.
    const TypeInfo* t = e.registry().find(type);
    if (!t) return ConsoleResult::fail("unknown type " + type);
    const FieldInfo* f = t->staticField(name);
    if (!f) return ConsoleResult::fail(type + " has no static " + name);
    // With JSON after the name this writes first and then falls through to the read. The null
    // component stands for the class, and there is no instance to notify as set does.
    if (a.words.size() > 1)
        if (std::string err = loadField(e, *f, nullptr, a.rawRest(1)); !err.empty())
            return ConsoleResult::fail(a.words[0] + ": " + err);
    return {f->save(nullptr), ""};
}

ConsoleResult active(Console& console, const ConsoleArgs& a) {
    if (a.words.empty() || a.words.size() > 2) return ConsoleResult::fail("usage: active PATH [true|false]");
    GameObject* o = engineOf(console).findByPath(a.words[0]);
    if (!o) return ConsoleResult::fail("no object at " + a.words[0]);
    if (a.words.size() == 2) {
        // Checked word for word because the comparison below would take anything else, such as 1
        // or True, as false and switch the object off.
        if (a.words[1] != "true" && a.words[1] != "false")
            return ConsoleResult::fail("expected true or false, got " + a.words[1]);
        o->setActive(a.words[1] == "true");
    }
    // This is the object's own flag, so it can answer true for an object hidden by an inactive
    // parent.
    return {o->activeSelf(), ""};
}

ConsoleResult find(Console& console, const ConsoleArgs& a) {
    if (a.words.size() != 2) return ConsoleResult::fail("usage: find tag T | find name N | find type TYPE");
    Engine& e = engineOf(console);
    json out = json::array();
    if (a.words[0] == "tag") {
        for (GameObject* o : e.findAllWithTag(a.words[1])) out.push_back(o->path());
    } else if (a.words[0] == "name") {
        // Goes through all objects, so inactive ones have to be left out here; the name must match
        // exactly.
        for (GameObject* o : e.allObjects())
            if (o->activeInHierarchy() && o->name == a.words[1]) out.push_back(o->path());
    } else if (a.words[0] == "type") {
        // Without this check a misspelt type would give an empty list, which looks the same as a
        // type with no components in the scene.
        if (!e.registry().find(a.words[1])) return ConsoleResult::fail("unknown type " + a.words[1]);
        // Adds one path for each component found, not for each object.
        for (Component* c : e.componentsOfType(a.words[1])) out.push_back(c->gameObject().path());
    } else {
        return ConsoleResult::fail("find takes tag, name or type, not " + a.words[0]);
    }
    return {out, ""};
}

ConsoleResult tree(Console& console, const ConsoleArgs& a) {
    Engine& e = engineOf(console);
    if (a.words.size() == 1) {
        GameObject* o = e.findByPath(a.words[0]);
        if (!o) return ConsoleResult::fail("no object at " + a.words[0]);
        return {treeOf(*o), ""};
    }
    json out = json::array();
    // A root already marked destroyed can still be in the list and is left out.
    for (GameObject* r : e.roots())
        if (!r->destroyed()) out.push_back(treeOf(*r));
    return {out, ""};
}

ConsoleResult prefs(Console& console, const ConsoleArgs& a) {
    if (a.words.empty() || a.words.size() > 2) return ConsoleResult::fail("usage: prefs KEY [INT]");
    Engine& e = engineOf(console);
    if (a.words.size() == 2) {
        long long v;
        // The range is tested while the value is still 64 bits wide, so the cast to int below
        // cannot change it: 2147483647 passes and 2147483648 is refused.
        if (!parseInteger(a.words[1], v) || v < INT32_MIN || v > INT32_MAX)
            return ConsoleResult::fail("expected a 32-bit integer, got " + a.words[1]);
        // The value is set before the save is checked, so after a failure answer the store still
        // holds the new value and a later read returns it.
        e.store().set(a.words[0], static_cast<int>(v));
        // A write that did not reach the disk is not answered as done.
        if (std::string why = e.store().notSaved(a.words[0]); !why.empty())
            return ConsoleResult::fail("prefs: " + a.words[0] + " = " + std::to_string(v) +
                                       " is kept in memory only: " + why);
    }
    // Reads and successful writes both end here, so a write answers with what the store now holds.
    return {e.store().get(a.words[0]), ""};
}

ConsoleResult log(Console& console, const ConsoleArgs& a) {
    long long from = 0;
    // The word is parsed only when there is one; otherwise from stays 0 and the whole log is
    // returned. Negatives are refused because the cast to size_t would turn -1 into a huge index.
    if (a.words.size() > 1 || (a.words.size() == 1 && (!parseInteger(a.words[0], from) || from < 0)))
        return ConsoleResult::fail("usage: log [N]");
    return {engineOf(console).log().linesFrom(static_cast<size_t>(from)), ""};
}

ConsoleResult key(Console& console, const ConsoleArgs& a) {
    bool down;
    // The word count is tested first, so words[1] exists when it is parsed, and down is read only
    // after a successful parse.
    if (a.words.size() != 2 || !parseDownUp(a.words[1], down))
        return ConsoleResult::fail("usage: key NAME down|up");
    Input& input = engineOf(console).input();
    // Runs no frame itself, so the game can react only once frames are advanced. A tap takes three
    // commands: key down, frames 1, key up.
    down ? input.press(a.words[0]) : input.release(a.words[0]);
    return {down, ""};
}

ConsoleResult seed(Console& console, const ConsoleArgs& a) {
    long long n;
    if (a.words.size() != 1 || !parseInteger(a.words[0], n) || n < 0)
        return ConsoleResult::fail("usage: seed N");
    // Negatives were refused above, so the cast keeps the number as typed.
    engineOf(console).random().setSeed(static_cast<uint64_t>(n));
    return {n, ""};
}

ConsoleResult timescale(Console& console, const ConsoleArgs& a) {
    Engine& e = engineOf(console);
    if (a.words.size() == 1) {
        double x;
        // The game's smallest scale is 0.00001; far below it a float rounds to 0, which would stop
        // game time.
        if (!parseNumber(a.words[0], x) || x < kMinTimeScale || x > 100)
            return ConsoleResult::fail("expected a time scale from 0.000001 to 100, got " + a.words[0]);
        e.setTimeScale(static_cast<float>(x));
    } else if (!a.words.empty()) {
        return ConsoleResult::fail("usage: timescale [X]");
    }
    // A read and a write share this answer, taken from the engine's clock after any change.
    return {e.time().timeScale, ""};
}

ConsoleResult sequences(Console& console, const ConsoleArgs&) {
    return {engineOf(console).describeSequences(), ""};
}

ConsoleResult scene(Console& console, const ConsoleArgs&) {
    return {engineOf(console).scenes().activeIndex(), ""};
}

ConsoleResult quit(Console& console, const ConsoleArgs&) {
    // Only asks the console to stop; the command still returns its answer like the others.
    console.requestQuit();
    return {true, ""};
}

}  // namespace

void addCoreCommands(Console& c) {
    struct Entry {
        const char* name;
        const char* usage;
        Console::CommandFunction command;
    };
    // The functions above can be typed only through their row here. Usage texts that carry a
    // description pad the syntax to 28 characters, so the descriptions line up in a column.
    static const Entry kCommands[] = {
        {"help", "help", help},
        {"load", "load N                      request build index N, run frames until it is active", load},
        {"frames", "frames N                    advance N frames (at most 100000)", frames},
        {"seconds",
         "seconds S                   advance until S s of game time have passed (S at most 1500; stops "
         "after 100000 frames)",
         seconds},
        {"realtime",
         "realtime S                  advance until S s of the unscaled clock have passed (at most 1500)",
         realtime},
        {"call", "call PATH TYPE.OP [ARG]     call a public operation of component TYPE on object PATH",
         call},
        {"get", "get PATH TYPE.FIELD         read a field as JSON", get},
        {"set", "set PATH TYPE.FIELD JSON    write a field", set},
        {"static", "static TYPE.FIELD [JSON]    read or write a class static", staticField},
        {"active", "active PATH [true|false]    read or set an object's active flag", active},
        {"find", "find tag T | find name N | find type TYPE", find},
        {"tree", "tree [PATH]                 the scene graph as JSON", tree},
        {"prefs", "prefs KEY [INT]             read or write the progress record", prefs},
        {"log", "log [N]                     the log's lines from line N on", log},
        {"key", "key NAME down|up            keyboard input for the next frames", key},
        {"seed", "seed N                      seed the random generator", seed},
        {"timescale", "timescale [X]               read or set the game time scale", timescale},
        {"sequences", "sequences                   the running step sequences and what each waits for",
         sequences},
        {"scene", "scene                       the active build index", scene},
        {"quit", "quit", quit},
    };
    for (const Entry& e : kCommands) c.add(e.name, e.usage, e.command);
}

}  // namespace binrun
