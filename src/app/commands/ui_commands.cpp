// The console's UI and audio commands: press a button as a player would, read texts, list the
// widgets shown, tap and hold pointers, resize the screen, and list what plays.

#include <cmath>
#include <cstdint>

#include "app/commands/commands.h"
#include "app/console.h"
#include "app/game_app.h"
#include "platform/audio/audio_host.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout_check.h"
#include "platform/ui/ui_system.h"

namespace binrun {

namespace {

// Lets the console work the UI as a player would, and lists the sound that is playing. Handlers
// that need the UI system or the audio host fetch it on each call and fail with a reason when
// there is none; press merely skips its last check. press and ui refresh the UI before reading its
// widgets, so that changes made by earlier lines count. Pointer events go straight to the
// UiSystem, where a down in one command can be ended by an up in a later one. screen and safearea
// write settings only when given words, and answer with the values then in force.
double tidy(double v, double step = 0.01) {
    // Rounds to the nearest multiple of step: 12.346 with 0.01 becomes 1234.6 steps, then 1235,
    // then 12.35.
    return std::round(v / step) * step;
}

// Pointer id of the console's taps, apart from the mouse (0) and fingers.
constexpr int kConsolePointer = 1000;

// The first Text in the object's tree, active or not.
Text* textOn(GameObject& root) {
    // The test on found keeps the first hit even if the walk visits more objects after the
    // callback has returned false.
    Text* found = nullptr;
    forEachInTree(root, [&](GameObject& o) {
        if (!found) found = o.getComponent<Text>();
        return !found;
    });
    return found;
}

// Optional keys appear only where they mean something, so a reader must treat a missing key as
// "does not apply", or as "no" for pressed. interactable is written for every button, true or
// false.
json describe(const UiWidget& w) {
    json j = {{"path", w.path},
              {"type", uiWidgetTypeName(w.type)},
              {"rect", {tidy(w.rect.x), tidy(w.rect.y), tidy(w.rect.w), tidy(w.rect.h)}}};
    if (w.hasText) j["text"] = w.text;
    if (w.hasImage && !w.sprite.empty()) j["sprite"] = w.sprite;
    if (w.isButton) j["interactable"] = w.interactable;
    if (w.pressed) j["pressed"] = true;
    return j;
}

const char* kindName(AudioVoiceKind k) {
    switch (k) {
        case AudioVoiceKind::Clip:
            return "clip";
        case AudioVoiceKind::OneShot:
            return "oneShot";
        case AudioVoiceKind::AtPoint:
            return "atPoint";
    }
    // Reached only by a value outside the cases above; without it the function would end with no
    // return value.
    return "?";
}

// The checks run from the object outwards to what the player sees, each with its own message, so
// the answer names the first thing that stops the click.
ConsoleResult press(Console& console, const ConsoleArgs& a) {
    if (a.words.size() != 1) return ConsoleResult::fail("usage: press PATH");
    Engine& e = console.app().engine();
    const std::string& path = a.words[0];
    GameObject* o = e.findByPath(path);
    if (!o) return ConsoleResult::fail("no object at " + path);
    Button* b = o->getComponent<Button>();
    if (!b) return ConsoleResult::fail(path + " has no Button");
    if (!o->activeInHierarchy()) return ConsoleResult::fail(path + " is inactive in the hierarchy");
    if (!b->enabled()) return ConsoleResult::fail("the Button at " + path + " is disabled");
    if (!b->interactable) return ConsoleResult::fail("the Button at " + path + " is not interactable");
    // An active, enabled button can still be out of sight, so the refreshed widget list has the
    // last word. Without a UI system this check is skipped and the click goes ahead.
    if (UiSystem* ui = e.system<UiSystem>()) {
        ui->refresh();
        if (!ui->widgetOf(*o)) return ConsoleResult::fail(path + " is not shown: no enabled canvas above it");
    }
    // click can still say no after all the checks, and that is reported as a failure, not as a
    // quiet false.
    if (!b->click()) return ConsoleResult::fail("the Button at " + path + " refused the click");
    return {true, ""};
}

ConsoleResult text(Console& console, const ConsoleArgs& a) {
    if (a.words.size() != 1) return ConsoleResult::fail("usage: text PATH");
    GameObject* o = console.app().engine().findByPath(a.words[0]);
    if (!o) return ConsoleResult::fail("no object at " + a.words[0]);
    // Unlike press, this does not ask whether the object is active or shown, so the text of a
    // hidden panel can be read too.
    Text* t = textOn(*o);
    if (!t) return ConsoleResult::fail(a.words[0] + " has no Text");
    return {t->text, ""};
}

ConsoleResult widgets(Console& console, const ConsoleArgs& a) {
    UiSystem* ui = console.app().engine().system<UiSystem>();
    if (!ui) return ConsoleResult::fail("no UI system");
    if (a.words.size() > 1) return ConsoleResult::fail("usage: ui [PATH]");
    // An empty filter lists everything. A path that matches no widget gives an empty list, not an
    // error.
    const std::string under = a.words.empty() ? "" : a.words[0];
    ui->refresh();
    json list = json::array();
    // The slash added to the prefix keeps siblings apart: "/Menu" takes "/Menu" and "/Menu/Play"
    // but not "/Menu2". PATH is therefore given without a slash at its end.
    for (const UiWidget& w : ui->widgets())
        if (under.empty() || w.path == under || w.path.rfind(under + "/", 0) == 0)
            list.push_back(describe(w));
    return {list, ""};
}

ConsoleResult tap(Console& console, const ConsoleArgs& a) {
    Engine& e = console.app().engine();
    UiSystem* ui = e.system<UiSystem>();
    if (!ui) return ConsoleResult::fail("no UI system");
    // One word that starts with a slash is a path; anything else must be two numbers. The path
    // form answers with the path it was given, the pixel form with the button that was clicked.
    if (a.words.size() == 1 && !a.words[0].empty() && a.words[0][0] == '/') {
        GameObject* o = e.findByPath(a.words[0]);
        if (!o) return ConsoleResult::fail("no object at " + a.words[0]);
        const std::string error = ui->tap(*o);
        if (!error.empty()) return ConsoleResult::fail(error);
        return {a.words[0], ""};
    }
    double x, y;
    if (a.words.size() != 2 || !parseNumber(a.words[0], x) || !parseNumber(a.words[1], y))
        return ConsoleResult::fail("usage: tap X Y | tap PATH");
    // Down and up come at the same point with the same pointer id, with no move between them. A
    // tap that clicks no button answers null and is not an error.
    ui->pointerDown(float(x), float(y), kConsolePointer);
    Button* clicked = ui->pointerUp(float(x), float(y), kConsolePointer);
    return {clicked ? json(clicked->gameObject().path()) : json(), ""};
}

ConsoleResult pointer(Console& console, const ConsoleArgs& a) {
    UiSystem* ui = console.app().engine().system<UiSystem>();
    if (!ui) return ConsoleResult::fail("no UI system");
    double x, y;
    // Without an ID the pointer is the one tap uses, so a tap sent during such a hold acts on the
    // same pointer. Lines that belong to one gesture must carry the same ID.
    long long id = kConsolePointer;
    const std::string usage = "usage: pointer down|move|up X Y [ID]";
    // Parsing the ID overwrites the default only when a fourth word is there; its range is checked
    // before the cast to int.
    if (a.words.size() < 3 || a.words.size() > 4 || !parseNumber(a.words[1], x) ||
        !parseNumber(a.words[2], y) ||
        (a.words.size() == 4 && (!parseInteger(a.words[3], id) || id < 0 || id > INT32_MAX)))
        return ConsoleResult::fail(usage);
    const std::string& what = a.words[0];
    if (what == "down") {
        ui->pointerDown(float(x), float(y), int(id));
    } else if (what == "move") {
        ui->pointerMove(float(x), float(y), int(id));
    } else if (what == "up") {
        // up leaves early, since its answer is the button clicked, while down and move answer with
        // whatever object lies under the point.
        Button* clicked = ui->pointerUp(float(x), float(y), int(id));
        return {clicked ? json(clicked->gameObject().path()) : json(), ""};
    } else {
        return ConsoleResult::fail(usage);
    }
    GameObject* over = ui->hitTest(float(x), float(y));
    return {over ? json(over->path()) : json(), ""};
}

ConsoleResult screen(Console& console, const ConsoleArgs& a) {
    UiSystem* ui = console.app().engine().system<UiSystem>();
    if (!ui) return ConsoleResult::fail("no UI system");
    if (a.words.size() == 2) {
        long long w, h;
        // Both sizes are held to 1..16384 before the casts to int, and a bad height leaves the
        // width unchanged as well.
        if (!parseInteger(a.words[0], w) || !parseInteger(a.words[1], h) || w < 1 || h < 1 || w > 16384 ||
            h > 16384)
            return ConsoleResult::fail("usage: screen W H (1 to 16384 pixels)");
        ui->setScreenSize(int(w), int(h));
    } else if (!a.words.empty()) {
        return ConsoleResult::fail("usage: screen [W H]");
    }
    // Read from the settings after any change, so the same line serves both reading and setting.
    return {json::array({ui->settings().screenWidth, ui->settings().screenHeight}), ""};
}

ConsoleResult layout(Console& console, const ConsoleArgs& a) {
    UiSystem* ui = console.app().engine().system<UiSystem>();
    if (!ui) return ConsoleResult::fail("no UI system");
    // A stray word is refused, not ignored, so that nobody takes the answer for a check of one
    // path.
    if (!a.words.empty()) return ConsoleResult::fail("usage: layout");
    return {UiLayoutCheck().check(*ui), ""};
}

ConsoleResult safearea(Console& console, const ConsoleArgs& a) {
    UiSystem* ui = console.app().engine().system<UiSystem>();
    if (!ui) return ConsoleResult::fail("no UI system");
    if (a.words.size() == 4) {
        double v[4];
        // All four values are checked before any is applied, so a bad last one leaves the insets
        // as they were. Zero is allowed and means no inset on that side.
        for (int i = 0; i < 4; ++i)
            if (!parseNumber(a.words[size_t(i)], v[i]) || v[i] < 0 || v[i] > 16384)
                return ConsoleResult::fail("usage: safearea L T R B (0 to 16384 pixels)");
        ui->setSafeInsets({float(v[0]), float(v[1]), float(v[2]), float(v[3])});
    } else if (!a.words.empty()) {
        return ConsoleResult::fail("usage: safearea [L T R B]");
    }
    const UiInsets& in = ui->settings().safeInsets;
    return {json::array({in.left, in.top, in.right, in.bottom}), ""};
}

ConsoleResult audio(Console& console, const ConsoleArgs& a) {
    if (!a.words.empty()) return ConsoleResult::fail("usage: audio");
    Engine& e = console.app().engine();
    AudioHost* host = e.system<AudioHost>();
    if (!host) return ConsoleResult::fail("no audio host");
    // Which object each source belongs to, for the listing.
    std::vector<std::pair<AudioSourceId, std::string>> owners;
    // Sources without a valid id are left out, so they cannot be matched to a voice below.
    for (AudioSource* s : e.findObjectsOfType<AudioSource>())
        if (s->sourceId().valid()) owners.emplace_back(s->sourceId(), s->gameObject().path());
    json playing = json::array();
    for (const AudioVoiceInfo& v : host->audio().snapshot()) {
        // Gain is kept to four decimals, finer than the rects, so that quiet voices do not round
        // to 0: 0.0042 stays 0.0042, where a step of 0.01 would give 0.
        json j = {{"clip", v.clip}, {"kind", kindName(v.kind)}, {"gain", tidy(v.gain, 0.0001)},
                  {"loop", v.loop}, {"mixer", v.mixer},         {"group", v.group}};
        // A voice whose source id belongs to none of the listed objects simply has no source key.
        for (const auto& [id, path] : owners)
            if (id == v.source) j["source"] = path;
        playing.push_back(j);
    }
    json mixers = json::object();
    for (const std::string& name : host->mixerNames()) {
        json params = json::object();
        // The dereference relies on each name coming from the same mixer's own list. A mixer that
        // cannot be looked up is still listed, with no parameters.
        if (AudioMixer* m = host->mixer(name))
            for (const std::string& p : m->parameterNames()) params[p] = *m->getFloat(p);
        mixers[name] = params;
    }
    return {{{"listenerVolume", AudioListener::volume()},
             {"suspended", host->audio().suspended()},  // the game is in the background
             {"playing", playing},
             {"mixers", mixers}},
            ""};
}

}  // namespace

// The name typed is the first argument, not the function's: "ui" runs widgets.
void addUiCommands(Console& c) {
    c.add("press", "press PATH                  click the Button at PATH as a player would", press);
    c.add("text", "text PATH                   the string of the Text at PATH (or its first child's)", text);
    c.add("ui", "ui [PATH]                   the widgets shown (under PATH), in draw order, rects in pixels",
          widgets);
    c.add("tap",
          "tap X Y | tap PATH          a finger's tap at pixel X Y, or at the centre of PATH's visible rect",
          tap);
    c.add("pointer", "pointer down|move|up X Y [ID]  a pointer (finger ID) on the screen; holds stay held",
          pointer);
    c.add("screen", "screen [W H]                read or set the screen size in pixels", screen);
    c.add("layout", "layout                      what keeps a finger from a shown button (empty: none)",
          layout);
    c.add("safearea", "safearea [L T R B]          read or set the screen's safe-area insets in pixels",
          safearea);
    c.add("audio", "audio                       what plays, the listener volume and the mixers' parameters",
          audio);
}

}  // namespace binrun
