/*
 * Runs a recorded game again without a window and compares its state hashes with those in the
 * file. run reads the file and calls play, which sets up a GameApp from the header, feeds the
 * steps through apply ahead of the frames they belong to, and hashes the state when game time
 * reaches a new whole second. firstDifference then compares the two lists. JSON lines go to one
 * stream and messages to the other, so the output can be read by a program.
 */
#include "app/replay_player.h"

#include <map>

#include "app/autopilot.h"
#include "app/state_hash.h"
#include "app/walk_autopilot.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/on_screen_control.h"

namespace binrun {

using nlohmann::json;

namespace {

std::string shownText(const ReplayHash* h) {
    if (!h) return "not reached";
    return h->shown.is_null() ? "hash " + json(h->hash).dump() : h->shown.dump();
}

// Goes through StateDigest so that the hex form has one definition.
std::string hexOf(uint64_t hash) {
    StateDigest d;
    d.hash = hash;
    return d.hex();
}

// The first second at which the two lists of hashes disagree, or -1.
long firstDifference(const std::vector<ReplayHash>& recorded, const std::vector<ReplayHash>& replayed,
                     std::string& message) {
    // The maps point into the two vectors, which must stay unchanged while this runs.
    std::map<long, const ReplayHash*> a, b;
    for (const ReplayHash& h : recorded) a[h.second] = &h;
    for (const ReplayHash& h : replayed) b[h.second] = &h;
    // Used as a sorted set of the seconds in either list, so the first mismatch met is the
    // earliest. Recorded seconds 1, 2, 3 against replayed 1, 2 give 3, with "replayed not reached"
    // in the message.
    std::map<long, bool> seconds;
    for (const auto& [s, h] : a) seconds[s] = true;
    for (const auto& [s, h] : b) seconds[s] = true;
    for (const auto& [second, unused] : seconds) {
        const ReplayHash* r = a.count(second) ? a[second] : nullptr;
        const ReplayHash* p = b.count(second) ? b[second] : nullptr;
        // The frame must agree as well: the same state reached one frame later is already a
        // difference in timing.
        if (r && p && r->hash == p->hash && r->frame == p->frame) continue;
        message = "first divergence at second " + std::to_string(second) + ": recorded " +
                  (r ? "at frame " + std::to_string(r->frame) + " " + shownText(r) : "not reached") +
                  "; replayed " +
                  (p ? "at frame " + std::to_string(p->frame) + " " + shownText(p) : "not reached");
        return second;
    }
    return -1;
}

}  // namespace

// Events are handed to the engine without further checks, as the file was checked when read. Those
// for the UI are dropped when the engine has no UiSystem.
void ReplayPlayer::apply(GameApp& app, const InputEvent& ev) {
    Engine& e = app.engine();
    Input& in = e.input();
    UiSystem* ui = e.system<UiSystem>();
    using K = InputEvent::Kind;
    using P = InputEvent::Phase;
    switch (ev.kind) {
        case K::Key:
            ev.down ? in.press(ev.name) : in.release(ev.name);
            break;
        case K::ReleaseAll:
            in.releaseAll();
            break;
        case K::PadButton:
            ev.down ? in.pressButton(ev.name) : in.releaseButton(ev.name);
            break;
        case K::Axis:
            in.setAxis(ev.name, ev.value);
            break;
        case K::Touch:
            if (ev.phase == P::Down) in.pointerDown(ev.id, ev.at);
            if (ev.phase == P::Move) in.pointerMove(ev.id, ev.at);
            if (ev.phase == P::Up) in.pointerUp(ev.id, ev.at);
            break;
        // Kept apart from Touch: this goes to the UI system, Touch to Input, so one kind does not
        // stand in for the other.
        case K::UiPointer:
            if (!ui) break;
            if (ev.phase == P::Down) ui->pointerDown(ev.at.x, ev.at.y, ev.id);
            if (ev.phase == P::Move) ui->pointerMove(ev.at.x, ev.at.y, ev.id);
            if (ev.phase == P::Up) ui->pointerUp(ev.at.x, ev.at.y, ev.id);
            break;
        case K::UiReleaseAll:
            if (ui) ui->releaseAllPointers();
            break;
        case K::ScreenAction:
            in.pressAction(ev.name);
            break;
        case K::Hold:
            // Sets the controls of that name that exist at this moment, so an event applied at
            // another frame could find different ones.
            for (OnScreenControl* c : e.findObjectsOfType<OnScreenControl>())
                if (c->control == ev.name) c->setHeld(ev.down);
            break;
        case K::Screen:
            if (ui) ui->setScreenSize(ev.width, ev.height);
            break;
        case K::Insets:
            if (ui) ui->setSafeInsets({ev.insets[0], ev.insets[1], ev.insets[2], ev.insets[3]});
            break;
        case K::Load:
            e.scenes().loadScene(ev.id);
            break;
        case K::Seed:
            e.random().setSeed(ev.seed);
            break;
        case K::Lifecycle:
            if (ev.name == "background") app.enterBackground(ev.why);
            if (ev.name == "foreground") app.enterForeground(ev.why);
            if (ev.name == "lowmemory") app.lowMemory();
            break;
        case K::Autopilot:
            if (ev.name == "truck") attachAutopilot(e);
            if (ev.name == "walker") attachWalkAutopilot(e);
            break;
    }
}

// The options come by value, so the changes below stay out of the caller's copy. Record, controls
// and screen are in place before the first step or frame, since those may already depend on them.
ReplayOutcome ReplayPlayer::play(const ReplayFile& file, AppOptions o,
                                 const std::function<void(const ReplayHash&)>& each) {
    const ReplayHeader& h = file.header;
    o.headless = true;
    o.memoryStore = true;  // the recorded record, in memory: the player's own is never touched
    o.logToStderr = false;
    o.seed = h.seed;
    o.platform = h.platform;
    GameApp app(o);
    Engine& e = app.engine();
    for (const auto& [key, value] : h.progress) e.store().set(key, value);
    InputMap& map = e.input().map();
    // The defaults come first, so bindings loaded earlier from the player's own settings do not
    // carry over into the replay.
    map.resetToDefaults();
    map.loadText(json{{"bindings", h.controls}}.dump(), "the replay's controls");  // checked when read
    if (UiSystem* ui = e.system<UiSystem>()) {
        ui->setScreenSize(h.screenWidth, h.screenHeight);
        ui->setSafeInsets({h.insets[0], h.insets[1], h.insets[2], h.insets[3]});
    }

    ReplayOutcome out;
    // Holds for frames before the first "dt" step; a later step changes it until the next one.
    double dt = 1.0 / 60.0;
    long lastSecond = 0;
    size_t next = 0;
    // `frame` counts the frames already run. Steps marked 60 are applied after the sixtieth frame
    // and before the sixty-first.
    for (long frame = 0;; ++frame) {
        // `next` moves forward only and relies on steps being in frame order: one with an earlier
        // frame would match nothing and hold up those behind it.
        for (; next < file.steps.size() && file.steps[next].frame == frame; ++next) {
            const ReplayStep& step = file.steps[next];
            if (step.dt)
                dt = *step.dt;
            else
                apply(app, step.event);
        }
        // Tested after the steps, so events recorded behind the last frame are still applied. With
        // frames at 0 the first steps are applied and no frame runs.
        if (frame >= file.frames) break;
        app.frame(dt);
        out.frames = frame + 1;
        // Called with the same rule as the recorder, after the frame, so out.frames is the count
        // stored with a recorded hash.
        if (const std::optional<long> second = ReplayFile::secondReached(e.time().time, lastSecond)) {
            const StateDigest d = StateHash::of(e);
            out.replayed.push_back({out.frames, *second, d.hash, d.shown});
            // The reference points into a vector that may move when it grows, so the callback must
            // not keep it.
            if (each) each(out.replayed.back());
        }
    }
    out.firstDivergence = firstDifference(file.hashes, out.replayed, out.divergence);
    app.close();
    return out;
}

// Returns 2 when the file cannot be read, 1 when the run differs and 0 when it matches.
int ReplayPlayer::run(const std::string& path, const AppOptions& base, std::ostream& out, std::ostream& err) {
    ReplayFile file;
    if (std::string problem = ReplayFile::read(path, file); !problem.empty()) {
        err << "cannot replay: " << problem << "\n";
        return 2;
    }
    if (!file.note.empty()) err << file.note << "; replaying the " << file.frames << " frames it holds\n";
    std::map<long, const ReplayHash*> recorded;
    for (const ReplayHash& h : file.hashes) recorded[h.second] = &h;
    const ReplayOutcome o = play(file, base, [&](const ReplayHash& h) {
        auto it = recorded.find(h.second);
        // A second with no recorded hash prints null as "recorded"; the mismatch itself is
        // reported in the verdict.
        const json was = it == recorded.end() ? json() : json(hexOf(it->second->hash));
        out << json{{"second", h.second}, {"frame", h.frame}, {"hash", hexOf(h.hash)}, {"recorded", was}}
                   .dump()
            << "\n";
    });
    json verdict{{"replay", path},
                 {"frames", o.frames},
                 {"seconds", o.replayed.size()},
                 {"result", o.firstDivergence < 0 ? "same" : "diverged"}};
    if (o.firstDivergence >= 0) {
        verdict["firstDivergence"] = o.firstDivergence;
        verdict["message"] = o.divergence;
        err << path << ": " << o.divergence << "\n";
    }
    out << verdict.dump() << std::endl;
    return o.firstDivergence < 0 ? 0 : 1;
}

}  // namespace binrun
