#include "app/console.h"

#include <chrono>
#include <iostream>
#include <sstream>

#include "app/game_app.h"
#include "platform/core/checked.h"
#include "platform/core/reflection.h"

namespace binrun {

std::string ConsoleArgs::rest(size_t from) const {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
    return out;
}

std::string ConsoleArgs::rawRest(size_t from) const {
    return from < starts.size() ? raw.substr(starts[from]) : "";
}

std::vector<std::string> Console::split(const std::string& text, std::vector<size_t>* starts) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool space = !quoted && (c == ' ' || c == '\t');
        if (!space && !any && starts) starts->push_back(i);
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (space) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

Console::Console(GameApp& app) : app_(app) {
    addCoreCommands();
    addConsoleCommands(*this);
}

void Console::add(const std::string& name, const std::string& usage, Handler handler) {
    commands_[name] = {usage, std::move(handler)};
}

json Console::help() const {
    json out = json::array();
    for (const auto& [name, c] : commands_) out.push_back(c.usage);
    return out;
}

json Console::run(const std::string& lineIn) {
    std::string line = lineIn;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return json();
    line = line.substr(start);

    const auto t0 = std::chrono::steady_clock::now();
    const size_t sp = line.find(' ');
    const std::string name = line.substr(0, sp);
    ConsoleArgs args;
    args.raw = sp == std::string::npos ? "" : line.substr(sp + 1);
    args.words = split(args.raw, &args.starts);

    ConsoleResult result;
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        result = ConsoleResult::fail("unknown command \"" + name + "\" (try \"help\")");
    } else {
        try {
            result = it->second.handler(args);
        } catch (const std::exception& e) {
            result = ConsoleResult::fail(std::string("command failed: ") + e.what());
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    json answer = {{"cmd", line}};
    if (result.error.empty())
        answer["value"] = result.value;
    else
        answer["error"] = result.error;
    answer["ms"] = std::round(ms * 1000.0) / 1000.0;
    return answer;
}

int Console::runScript(std::istream& in, std::ostream& out) {
    int failed = 0;
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        json answer = run(line);
        if (answer.is_null()) continue;
        if (answer.contains("error")) ++failed;
        out << answer.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
        out.flush();
    }
    return failed;
}

namespace {

// Bounds on what one command may ask for, so each answers within seconds: 100000 frames take about
// a minute of the gameplay scene at worst and are 28 minutes of play.
constexpr long long kMaxFrames = 100'000;
constexpr double kMaxSeconds = 3600;
constexpr double kMinTimeScale = 0.000001;

ConsoleResult needArgs(const ConsoleArgs& a, size_t n, const char* usage) {
    if (a.words.size() < n) return ConsoleResult::fail(std::string("usage: ") + usage);
    return {};
}

bool parseInt(const std::string& s, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

bool parseDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

json parseValue(const std::string& text) {
    try {
        return json::parse(text);
    } catch (...) {
        return text;  // a bare word is a string
    }
}

json treeOf(const GameObject& o) {
    json comps = json::array();
    for (const auto& c : o.components())
        if (!c->destroyed()) comps.push_back(c->type() ? c->type()->name : "?");
    json kids = json::array();
    for (GameObject* ch : o.children()) kids.push_back(treeOf(*ch));
    return {{"name", o.name},           {"tag", o.tag},        {"layer", o.layer},
            {"active", o.activeSelf()}, {"components", comps}, {"children", kids}};
}

// "TYPE.MEMBER" -> type and member.
bool splitMember(const std::string& s, std::string& type, std::string& member) {
    const size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    type = s.substr(0, dot);
    member = s.substr(dot + 1);
    return true;
}

}  // namespace

void Console::addCoreCommands() {
    GameApp& app = app_;
    Engine& e = app.engine();

    add("help", "help", [this](const ConsoleArgs&) -> ConsoleResult { return {help(), ""}; });

    add("load", "load N                      request build index N, run frames until it is active",
        [&app](const ConsoleArgs& a) -> ConsoleResult {
            long long n;
            if (a.words.size() != 1 || !parseInt(a.words[0], n)) return ConsoleResult::fail("usage: load N");
            const std::optional<int> index = checkedNarrow<int>(n);
            if (!index) return ConsoleResult::fail("no scene with build index " + a.words[0]);
            std::string err = app.loadScene(*index);
            if (!err.empty()) return ConsoleResult::fail(err);
            return {app.engine().scenes().activeIndex(), ""};
        });

    add("frames", "frames N                    advance N frames (at most " + std::to_string(kMaxFrames) + ")",
        [&app](const ConsoleArgs& a) -> ConsoleResult {
            long long n;
            if (a.words.size() != 1 || !parseInt(a.words[0], n) || n < 0)
                return ConsoleResult::fail("usage: frames N");
            if (n > kMaxFrames)
                return ConsoleResult::fail("frames: at most " + std::to_string(kMaxFrames) +
                                           " frames a command, got " + a.words[0]);
            for (long long i = 0; i < n; ++i) app.frame();
            return {app.engine().time().frameCount, ""};
        });

    add("seconds",
        "seconds S                   advance until S s of game time have passed (S at most " +
            std::to_string(static_cast<int>(kMaxSeconds)) + ", " + std::to_string(kMaxFrames) +
            " frames at most)",
        [&app](const ConsoleArgs& a) -> ConsoleResult {
            double s;
            if (a.words.size() != 1 || !parseDouble(a.words[0], s) || s < 0)
                return ConsoleResult::fail("usage: seconds S");
            if (s > kMaxSeconds)
                return ConsoleResult::fail("seconds: at most " +
                                           std::to_string(static_cast<int>(kMaxSeconds)) +
                                           " s a command, got " + a.words[0]);
            const double start = app.engine().time().time, end = start + s;
            long long frames = 0;
            for (; app.engine().time().time < end - 1e-9 && frames < kMaxFrames; ++frames) app.frame();
            const double now = app.engine().time().time;
            // A near-frozen clock (a time scale of 0.00001 while a panel is up) stops at the frame
            // limit, and the answer says how far it got.
            if (now < end - 1e-9) {
                std::ostringstream why;
                why << "seconds: stopped after " << frames << " frames with " << (now - start) << " of " << s
                    << " s of game time passed (game time " << now << " s; the time scale is "
                    << app.engine().time().timeScale << ")";
                return ConsoleResult::fail(why.str());
            }
            return {now, ""};
        });

    add("realtime",
        "realtime S                  advance until S s of the unscaled clock have passed (S at most " +
            std::to_string(static_cast<int>(kMaxSeconds)) + ")",
        [&app](const ConsoleArgs& a) -> ConsoleResult {
            double s;
            if (a.words.size() != 1 || !parseDouble(a.words[0], s) || s < 0)
                return ConsoleResult::fail("usage: realtime S");
            if (s > kMaxSeconds)
                return ConsoleResult::fail("realtime: at most " +
                                           std::to_string(static_cast<int>(kMaxSeconds)) +
                                           " s a command, got " + a.words[0]);
            const double end = app.engine().time().unscaledTime + s;
            while (app.engine().time().unscaledTime < end - 1e-9) app.frame();
            return {app.engine().time().unscaledTime, ""};
        });

    add("call", "call PATH TYPE.OP [ARG]     call a public operation of component TYPE on object PATH",
        [&e](const ConsoleArgs& a) -> ConsoleResult {
            if (auto r = needArgs(a, 2, "call PATH TYPE.OP [ARG]"); !r.error.empty()) return r;
            std::string type, op;
            if (!splitMember(a.words[1], type, op))
                return ConsoleResult::fail("expected TYPE.OP, got " + a.words[1]);
            GameObject* o = e.findByPath(a.words[0]);
            if (!o) return ConsoleResult::fail("no object at " + a.words[0]);
            Component* c = o->componentOfType(type);
            if (!c) return ConsoleResult::fail(a.words[0] + " has no " + type);
            json arg = a.words.size() > 2 ? parseValue(a.rawRest(2)) : json();
            Engine::CallResult r = e.call(*c, op, arg);
            if (!r.error.empty()) return ConsoleResult::fail(r.error);
            return {r.value, ""};
        });

    auto fieldOf = [&e](const std::string& path, const std::string& member, Component*& comp,
                        const FieldInfo*& field) -> std::string {
        std::string type, name;
        if (!splitMember(member, type, name)) return "expected TYPE.FIELD, got " + member;
        GameObject* o = e.findByPath(path);
        if (!o) return "no object at " + path;
        comp = o->componentOfType(type);
        if (!comp) return path + " has no " + type;
        field = comp->type()->field(name);
        if (!field) return type + " has no field " + name;
        return "";
    };

    add("get", "get PATH TYPE.FIELD         read a field as JSON",
        [fieldOf](const ConsoleArgs& a) -> ConsoleResult {
            if (a.words.size() != 2) return ConsoleResult::fail("usage: get PATH TYPE.FIELD");
            Component* c = nullptr;
            const FieldInfo* f = nullptr;
            if (std::string err = fieldOf(a.words[0], a.words[1], c, f); !err.empty())
                return ConsoleResult::fail(err);
            return {f->save(c), ""};
        });

    add("set", "set PATH TYPE.FIELD JSON    write a field",
        [fieldOf, &e](const ConsoleArgs& a) -> ConsoleResult {
            if (a.words.size() < 3) return ConsoleResult::fail("usage: set PATH TYPE.FIELD JSON");
            Component* c = nullptr;
            const FieldInfo* f = nullptr;
            if (std::string err = fieldOf(a.words[0], a.words[1], c, f); !err.empty())
                return ConsoleResult::fail(err);
            LoadContext ctx;
            ctx.resolve = [&e](const std::string& p) { return e.findByPath(p); };
            if (std::string err = f->load(c, parseValue(a.rawRest(2)), ctx); !err.empty())
                return ConsoleResult::fail(a.words[1] + ": " + err);
            return {f->save(c), ""};
        });

    add("static", "static TYPE.FIELD [JSON]    read or write a class static",
        [&e](const ConsoleArgs& a) -> ConsoleResult {
            if (a.words.empty()) return ConsoleResult::fail("usage: static TYPE.FIELD [JSON]");
            std::string type, name;
            if (!splitMember(a.words[0], type, name)) return ConsoleResult::fail("expected TYPE.FIELD");
            const TypeInfo* t = e.registry().find(type);
            if (!t) return ConsoleResult::fail("unknown type " + type);
            const FieldInfo* f = t->staticField(name);
            if (!f) return ConsoleResult::fail(type + " has no static " + name);
            if (a.words.size() > 1) {
                LoadContext ctx;
                ctx.resolve = [&e](const std::string& p) { return e.findByPath(p); };
                if (std::string err = f->load(nullptr, parseValue(a.rawRest(1)), ctx); !err.empty())
                    return ConsoleResult::fail(a.words[0] + ": " + err);
            }
            return {f->save(nullptr), ""};
        });

    add("active", "active PATH [true|false]    read or set an object's active flag",
        [&e](const ConsoleArgs& a) -> ConsoleResult {
            if (a.words.empty() || a.words.size() > 2)
                return ConsoleResult::fail("usage: active PATH [true|false]");
            GameObject* o = e.findByPath(a.words[0]);
            if (!o) return ConsoleResult::fail("no object at " + a.words[0]);
            if (a.words.size() == 2) {
                if (a.words[1] != "true" && a.words[1] != "false")
                    return ConsoleResult::fail("expected true or false, got " + a.words[1]);
                o->setActive(a.words[1] == "true");
            }
            return {o->activeSelf(), ""};
        });

    add("find", "find tag T | find name N | find type TYPE", [&e](const ConsoleArgs& a) -> ConsoleResult {
        if (a.words.size() != 2)
            return ConsoleResult::fail("usage: find tag T | find name N | find type TYPE");
        json out = json::array();
        if (a.words[0] == "tag") {
            for (GameObject* o : e.findAllWithTag(a.words[1])) out.push_back(o->path());
        } else if (a.words[0] == "name") {
            for (GameObject* o : e.allObjects())
                if (o->activeInHierarchy() && o->name == a.words[1]) out.push_back(o->path());
        } else if (a.words[0] == "type") {
            if (!e.registry().find(a.words[1])) return ConsoleResult::fail("unknown type " + a.words[1]);
            for (Component* c : e.componentsOfType(a.words[1])) out.push_back(c->gameObject().path());
        } else {
            return ConsoleResult::fail("find takes tag, name or type, not " + a.words[0]);
        }
        return {out, ""};
    });

    add("tree", "tree [PATH]                 the scene graph as JSON",
        [&e](const ConsoleArgs& a) -> ConsoleResult {
            if (a.words.size() == 1) {
                GameObject* o = e.findByPath(a.words[0]);
                if (!o) return ConsoleResult::fail("no object at " + a.words[0]);
                return {treeOf(*o), ""};
            }
            json out = json::array();
            for (GameObject* r : e.roots())
                if (!r->destroyed()) out.push_back(treeOf(*r));
            return {out, ""};
        });

    add("prefs", "prefs KEY [INT]             read or write the progress record",
        [&e](const ConsoleArgs& a) -> ConsoleResult {
            if (a.words.empty() || a.words.size() > 2) return ConsoleResult::fail("usage: prefs KEY [INT]");
            if (a.words.size() == 2) {
                long long v;
                if (!parseInt(a.words[1], v) || v < INT32_MIN || v > INT32_MAX)
                    return ConsoleResult::fail("expected a 32-bit integer, got " + a.words[1]);
                e.store().set(a.words[0], static_cast<int>(v));
                // A write that did not reach the disk is not answered as done.
                if (std::string why = e.store().notSaved(a.words[0]); !why.empty())
                    return ConsoleResult::fail("prefs: " + a.words[0] + " = " + std::to_string(v) +
                                               " is kept in memory only: " + why);
            }
            return {e.store().get(a.words[0]), ""};
        });

    add("log", "log [N]                     the log's lines from line N on",
        [&e](const ConsoleArgs& a) -> ConsoleResult {
            long long from = 0;
            if (a.words.size() > 1 || (a.words.size() == 1 && (!parseInt(a.words[0], from) || from < 0)))
                return ConsoleResult::fail("usage: log [N]");
            return {e.log().linesFrom(static_cast<size_t>(from)), ""};
        });

    add("key", "key NAME down|up            keyboard input for the next frames",
        [&e](const ConsoleArgs& a) -> ConsoleResult {
            if (a.words.size() != 2 || (a.words[1] != "down" && a.words[1] != "up"))
                return ConsoleResult::fail("usage: key NAME down|up");
            if (a.words[1] == "down")
                e.input().press(a.words[0]);
            else
                e.input().release(a.words[0]);
            return {a.words[1] == "down", ""};
        });

    add("seed", "seed N                      seed the random generator",
        [&e](const ConsoleArgs& a) -> ConsoleResult {
            long long n;
            if (a.words.size() != 1 || !parseInt(a.words[0], n) || n < 0)
                return ConsoleResult::fail("usage: seed N");
            e.random().setSeed(static_cast<uint64_t>(n));
            return {n, ""};
        });

    add("timescale", "timescale [X]               read or set the game time scale",
        [&e](const ConsoleArgs& a) -> ConsoleResult {
            if (a.words.size() == 1) {
                double x;
                // The game's smallest scale is 0.00001; far below it a float rounds to 0, which
                // would stop game time.
                if (!parseDouble(a.words[0], x) || x < kMinTimeScale || x > 100)
                    return ConsoleResult::fail("expected a time scale from 0.000001 to 100, got " +
                                               a.words[0]);
                e.setTimeScale(static_cast<float>(x));
            } else if (!a.words.empty()) {
                return ConsoleResult::fail("usage: timescale [X]");
            }
            return {e.time().timeScale, ""};
        });

    add("sequences", "sequences                   the running step sequences and what each waits for",
        [&e](const ConsoleArgs&) -> ConsoleResult {
            return {e.describeSequences(), ""};
        });

    add("scene", "scene                       the active build index",
        [&e](const ConsoleArgs&) -> ConsoleResult {
            return {e.scenes().activeIndex(), ""};
        });

    add("quit", "quit", [this](const ConsoleArgs&) -> ConsoleResult {
        requestQuit();
        return {true, ""};
    });
}

}  // namespace binrun
