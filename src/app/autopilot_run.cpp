#include "app/autopilot_run.h"

#include <chrono>

#include "app/autopilot.h"
#include "app/autopilot_buttons.h"
#include "app/walk_autopilot.h"
#include "garbage_run/checkpoints_game.h"
#include "level_run/gameController.h"
#include "level_run/gameUIController.h"
#include "level_run/timeController.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/playerPrefz.h"
#include "vehicles/controllerBikes.h"

namespace binrun {

namespace ab = autopilot_buttons;

namespace {

// Every text shown on the fail panel but the buttons' labels, joined with " | ".
std::string failPanelText() {
    gameUIController* hud = gameUIController::instance.get();
    if (!hud || !hud->panels) return "";
    GameObject* fail = hud->panels->child(static_cast<size_t>(hud->orderFail));
    if (!fail || !fail->activeInHierarchy()) return "";
    std::string out;
    forEachInTree(*fail, [&](GameObject& o) {
        if (!o.activeSelf() || o.getComponent<Button>()) return false;
        if (Text* t = o.getComponent<Text>(); t && !t->text.empty())
            out += (out.empty() ? "" : " | ") + t->text;
        return true;
    });
    return out;
}

// A finger's tap on a button (refused when it is hidden, covered, off the screen or not interactable),
// then a few frames so that what the click started (a panel's start, a scene request) takes effect.
std::string press(GameApp& app, const std::string& path, int frames = 3) {
    GameObject* o = app.engine().findByPath(path);
    if (!o) return "no button at " + path;
    UiSystem* ui = app.engine().system<UiSystem>();
    if (!ui) return "no UI to tap " + path;
    if (std::string error = ui->tap(*o); !error.empty()) return error;
    for (int i = 0; i < frames; ++i) app.frame();
    return "";
}

// The same tap, nothing else: true when the button took it.
bool tapped(Engine& e, const std::string& path) {
    GameObject* o = e.findByPath(path);
    UiSystem* ui = e.system<UiSystem>();
    return o && ui && ui->tap(*o).empty();
}

// Whether the run ended passed: the pass panel is up.
bool passPanelShown() {
    const gameUIController* hud = gameUIController::instance.get();
    if (!hud || !hud->panels) return false;
    const GameObject* pass = hud->panels->child(static_cast<size_t>(hud->orderPass));
    return pass && pass->activeInHierarchy();
}

// Runs frames until build index `scene` is active (at most `frames` of them).
std::string waitForScene(GameApp& app, int scene, int frames = 600) {
    for (int i = 0; i < frames && app.engine().scenes().activeIndex() != scene; ++i) app.frame();
    if (app.engine().scenes().activeIndex() == scene) return "";
    return "scene " + std::to_string(scene) + " did not come (" + app.engine().scenes().lastError() + ")";
}

// From wherever the game stands to a confirmed objective in the gameplay scene, through the buttons
// a player presses: (start scene ->) main menu, Play, Levels, the level, the shop's Play, OK.
std::string reachRun(GameApp& app, int level) {
    Engine& e = app.engine();
    std::string err;
    if (e.scenes().activeIndex() == 3 && gameController::GamePlayOver)
        err = press(app, passPanelShown() ? ab::kPassMainMenu : ab::kFailMainMenu);
    else if (e.scenes().activeIndex() != 1)
        err = app.loadScene(0);
    for (int scene : {1, 2}) {
        if (err.empty()) err = waitForScene(app, scene);
        for (const std::string& button : ab::wayIntoRun(scene, level))
            if (err.empty()) err = press(app, button);
    }
    if (err.empty()) err = waitForScene(app, 3);
    if (err.empty()) err = press(app, ab::kObjectiveOk, 1);
    return err;
}

}  // namespace

namespace {

// An on-foot level (7, 8) walked to its end. Frames of 1/60 s as a player's: the doors open by frames.
nlohmann::json playOnFoot(GameApp& app, const AutopilotRunOptions& o, int run, uint64_t seed,
                          const WalkAutopilot& walker) {
    Engine& e = app.engine();
    const double start = e.time().time;
    const auto wall0 = std::chrono::steady_clock::now();
    while (!gameController::GamePlayOver && e.time().time - start < o.maxGameSeconds) app.frame(1.0 / 60.0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double game = e.time().time - start;
    return {{"run", run + 1},
            {"seed", seed},
            {"level", o.level},
            {"passed", passPanelShown()},
            {"gameSeconds", std::round(game * 100) / 100},
            {"wallSeconds", std::round(wall * 1000) / 1000},
            {"speedUp", wall > 0 ? std::round(game / wall) : 0},
            {"stuck", walker.stuckCount()},
            {"failPanel", failPanelText()}};
}

}  // namespace

nlohmann::json playAutopilotRun(GameApp& app, const AutopilotRunOptions& o, int run) {
    Engine& e = app.engine();
    const uint64_t seed = o.seed + static_cast<uint64_t>(run);
    const int cashBefore = playerPrefz::getCash();
    e.random().setSeed(seed);
    if (std::string err = reachRun(app, o.level); !err.empty()) return {{"run", run + 1}, {"error", err}};
    if (WalkAutopilot* walker = attachWalkAutopilot(e)) return playOnFoot(app, o, run, seed, *walker);
    Autopilot* pilot = attachAutopilot(e);
    if (!pilot)
        return {{"run", run + 1}, {"error", "the gameplay scene has no truck with a VehicleController"}};

    const double start = e.time().time;
    const auto wall0 = std::chrono::steady_clock::now();
    while (!gameController::GamePlayOver && e.time().time - start < o.maxGameSeconds) {
        app.frame(o.frameSeconds);
        if (o.progress) {
            const checkpoints_game* garbage = checkpoints_game::instance.get();
            o.progress({e.time().time - start, timeController::time, garbage ? garbage->score : 0});
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double game = e.time().time - start;

    const checkpoints_game* garbage = checkpoints_game::instance.get();
    const int mode = checkpoints_game::mode;
    const controllerBikes* bikes = controllerBikes::instance.get();
    const bool passed = passPanelShown();
    return {{"run", run + 1},
            {"seed", seed},
            {"gameType", mode},
            {"loads", garbage ? garbage->score : 0},
            {"bestScore", playerPrefz::getHIGHSCORE(mode)},
            {"cashBefore", cashBefore},
            {"cashAfter", playerPrefz::getCash()},
            {"gameSeconds", std::round(game * 100) / 100},
            {"wallSeconds", std::round(wall * 1000) / 1000},
            {"speedUp", wall > 0 ? std::round(game / wall) : 0},
            {"stuck", pilot->driver().stuckCount()},
            {"failPanel", failPanelText()},
            {"bikesDown", bikes ? bikes->downed() : 0},
            {"passed", passed},
            {"passSeconds", passed ? json(std::round(game * 100) / 100) : json()}};
}

int runAutopilot(GameApp& app, const AutopilotRunOptions& o, std::ostream& out) {
    int failed = 0;
    for (int r = 0; r < o.runs; ++r) {
        const nlohmann::json line = playAutopilotRun(app, o, r);
        out << line.dump() << std::endl;
        if (line.contains("error")) ++failed;
    }
    return failed > 0 ? 1 : 0;
}

AttractMode::AttractMode(GameApp& app, int level) : app_(app), level_(level) {}

void AttractMode::pressNext(const std::vector<std::string>& buttons) {
    Engine& e = app_.engine();
    if (step_ >= buttons.size() || e.time().unscaledTime - stepSince_ < 1.0) return;
    if (tapped(e, buttons[step_])) {
        ++step_;
        stepSince_ = e.time().unscaledTime;
    }
}

void AttractMode::afterFrame() {
    Engine& e = app_.engine();
    const int scene = e.scenes().activeIndex();
    if (scene != scene_) {
        scene_ = scene;
        step_ = 0;
        stepSince_ = e.time().unscaledTime;
        overSince_ = -1;
    }
    if (scene == 1 || scene == 2) return pressNext(ab::wayIntoRun(scene, level_));
    if (scene != 3) return;
    if (gameController::GamePlayOver) {
        // Leave the score panel up for a few seconds, then tap its Menu button for the next run, as
        // a player would (the pass panel's after a pass, the fail panel's otherwise). A tap refused
        // is tried again every frame; only a panel that never takes it sends the game to the menu.
        if (overSince_ < 0) overSince_ = e.time().unscaledTime;
        const double shown = e.time().unscaledTime - overSince_;
        if (shown > 4.0) {
            const char* menu = passPanelShown() ? ab::kPassMainMenu : ab::kFailMainMenu;
            GameObject* o = e.findByPath(menu);
            UiSystem* ui = e.system<UiSystem>();
            const std::string refused = !o    ? std::string("no button at ") + menu
                                        : !ui ? "no UI"
                                              : ui->tap(*o);
            if (refused.empty()) {
                ++menuTaps_;
                overSince_ = -1;
            } else if (shown > 14.0) {
                gameLog("attract: the menu button was not taken (" + refused + "): loading the menu");
                e.scenes().loadScene(1);
                overSince_ = -1;
            }
        }
        return;
    }
    if (GameObject* player = e.findWithTag("Player"); player && player->getComponent<WalkAutopilot>()) return;
    VehicleController* truck = e.findObjectOfType<VehicleController>();
    if (truck && truck->getComponent<Autopilot>()) return;
    tapped(e, ab::kObjectiveOk);
    if (!attachWalkAutopilot(e)) attachAutopilot(e);
}

}  // namespace binrun
