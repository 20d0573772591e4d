/*
 * Drives the HUD by switching objects on and off and setting the time scale that belongs to each
 * state. Creation opens either on the objective or directly in play; OK_gameplayStart() and
 * resumeButton() lead into play, and pauseButton() leads out of it. When a run ends, the level
 * controller calls the result methods here and freezes time itself, and its GamePlayOver flag then
 * blocks pausing. Calls also go the other way: pausing and resuming reach the controller's
 * delegate, and the mission buttons ask it to clear the run flags.
 */
#include "level_run/gameUIController.h"

#include <stdexcept>

#include "level_run/feedback_bar.h"
#include "level_run/gameController.h"
#include "level_run/run_score.h"
#include "level_run/run_time_scale.h"
#include "level_run/timeController.h"
#include "platform/core/engine.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"

using binrun::engine;

namespace {

void setAllActive(const std::vector<binrun::ObjectRef>& things, bool active) {
    for (const binrun::ObjectRef& t : things) t->setActive(active);
}

// The widget a required object carries; a missing one stops the step like a missing reference.
template <class W>
W& widgetOn(const binrun::ObjectRef& object) {
    W* w = object->getComponent<W>();
    if (!w) binrun::throwMissingReference(typeid(W).name());
    return *w;
}

}  // namespace

// ---- creation and frame -------------------------------------------------------------------

void gameUIController::onAwake() {
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        engine().destroy(&gameObject());  // the first HUD stays; this one still finishes
    }
    // Without an objective the level starts in play at once; panel and controls are both set here,
    // so it does not matter in which state the scene saved them.
    if (!startFromObjective) {
        engine().setTimeScale(run_time_scale::kPlaying);
        objectivePanel->setActive(false);
        showControls();
        return;
    }
    // Stored level 100 with the cutscene not yet seen: the authored cutscene brings the objective.
    if (statics_::startCutscene1 || playerPrefz::getCurrentLevel(1) != 100) {
        // startingCutsceneClose() sets the same state later on. When this branch is skipped for
        // the cutscene, time scale, panel and controls all stay as they were.
        engine().setTimeScale(run_time_scale::kObjective);
        objectivePanel->setActive(true);
        hideControls();
    }
}

void gameUIController::onUpdate() {
    // Read from the timer's static value each frame, so the timer never has to notify the HUD of a
    // change.
    timeText->text = std::to_string(timeController::timeI);
}

// ---- panels and controls ------------------------------------------------------------------

void gameUIController::hideShowPanels(int num) {
    // Passing 100 to hide everything works only while `panels` has no child with that index, that
    // is, at most 100 children.
    statics_::oneTrueAmongAll(*panels, num);
}

void gameUIController::showControls() {
    setAllActive(GP_things, true);
    level_run::setFeedbackBarShown(true);
}

void gameUIController::hideControls() {
    setAllActive(GP_things, false);
    level_run::setFeedbackBarShown(false);
}

// Unlike showControls() and hideControls(), this leaves the feedback bar alone.
void gameUIController::hideShowThingsGP(bool b) {
    setAllActive(GP_things, b);
}

void gameUIController::hideShowThingsPauseMenu(bool b) {
    setAllActive(PauseMenu_things, b);
}

void gameUIController::pauseCallback(bool paused) {
    // Only the controller needs a test: a delegate without callbacks loops over nothing.
    if (gameController::instance) gameController::instance->pauseDelegate(paused);
}

// ---- objective and pause ------------------------------------------------------------------

void gameUIController::OK_gameplayStart() {
    objectivePanel->setActive(false);
    engine().setTimeScale(run_time_scale::kPlaying);
    // Does most of the work: controls on, panels off, and the pause callback with false. At level
    // start no pause came before it, so callbacks must accept a resume without a matching pause.
    resumeButton();
    // Stays true until the level controller's all_static_zero() clears it, at the next creation or
    // mission resume.
    statics_::GAMEPLAY_STARTED = true;
}

// Puts the objective up together with the pause panel, but without PauseMenu_things.
// OK_gameplayStart() closes both, since its resumeButton() call hides the panels.
void gameUIController::showObjectiveQues() {
    if (gameController::GamePlayOver) return;
    objectivePanel->setActive(true);
    pauseCallback(true);
    engine().setTimeScale(run_time_scale::kEnded);
    hideShowPanels(orderPause);
    hideControls();
}

void gameUIController::pauseButton() {
    // After the end of a run a pause would replace the result panel, and resuming from it would
    // set a finished run moving again.
    if (!gameController::GamePlayOver) {
        pauseCallback(true);
        engine().setTimeScale(run_time_scale::kPaused);
        hideShowPanels(orderPause);
        hideControls();
        hideShowThingsPauseMenu(true);
    }
    // Stands outside the guard, so the bar is hidden even when the run is over and the pause
    // itself is refused.
    level_run::setFeedbackBarShown(false);
}

// Play is recognised by a time scale of exactly 1, so a different kPlaying would need a change
// here as well. A game that is already paused fails the test, which keeps the pause callbacks from
// being called twice.
void gameUIController::OnApplicationPause(bool paused) {
    // In play the time scale is 1; the objective, pause and result panels have theirs.
    if (paused && engine().time().timeScale == 1.0f && !gameController::GamePlayOver) pauseButton();
}

// Does not test GamePlayOver: the mission buttons call it while the flag is still set and have it
// cleared afterwards. It is also the last part of OK_gameplayStart(), so it must lead into play
// from the objective, the pause panel or a result.
void gameUIController::resumeButton() {
    engine().setTimeScale(run_time_scale::kPlaying);
    hideShowThingsPauseMenu(false);
    showControls();
    hideShowPanels(100);
    pauseCallback(false);
    // showControls() has already shown the bar; repeating it after the pause callback leaves the
    // bar visible even if a callback hid it.
    level_run::setFeedbackBarShown(true);
}

// ---- scene buttons ------------------------------------------------------------------------

void gameUIController::changeScene(int number) {
    engine().scenes().loadScene(number);
}

void gameUIController::restartButton() {
    changeScene(statics_::scene_number_gamePlay);
}

void gameUIController::mainMenuButton() {
    changeScene(statics_::scene_number_mainMenu);
}

// A stored 14 becomes 15, while 15 and anything higher, such as 100, stays as it is.
void gameUIController::nextLevelButton() {
    // Level 15 is the last one this button reaches; at 15 it replays 15.
    if (playerPrefz::getCurrentLevel(1) <= 14)
        playerPrefz::setCurrentLevel(1, playerPrefz::getCurrentLevel(1) + 1);
    // Comes after the level is stored, because the level controller of the reloaded scene reads it
    // at creation.
    changeScene(statics_::scene_number_gamePlay);
}

// ---- result panels ------------------------------------------------------------------------

void gameUIController::win() {
    hideShowPanels(orderPass);
    hideControls();
}

void gameUIController::timeFail() {
    hideShowPanels(orderFail);
    hideControls();
}

// Sets its own message on the fail panel it shares with timeFail(), drownFail() and Fail_score();
// timeFail() sets none, so the text already there remains.
void gameUIController::healthFail() {
    hideShowPanels(orderFail);
    setTextFailMessage("Player is dead !");
    hideControls();
}

void gameUIController::drownFail() {
    hideShowPanels(orderFail);
    setTextFailMessage("Player is drowned !");
    hideControls();
}

void gameUIController::Fail_score() {
    hideShowPanels(orderFail);
    TextColl1->text = "Garbage Collected : " + std::to_string(level_run::garbageRunScore());
    // The key is the stored level of mode 1, which is the number LevelFailed() saves under when
    // its own mode is 1. As saving comes first, a run of 15 against an old best of 12 shows 15 on
    // both lines.
    TextColl2->text =
        "Best Score : " + std::to_string(playerPrefz::getHIGHSCORE(playerPrefz::getCurrentLevel(1)));
    hideControls();
}

void gameUIController::setRewardText(std::string msg) {
    // A missing Text stops the step here. finishPass() calls this last, so the unlock and the
    // reward are stored by then.
    widgetOn<binrun::Text>(RewardText).text = msg;
}

// The object found by name is kept in TextFailMessage, so later messages skip the search; when
// nothing is found, the next message searches again.
void gameUIController::setTextFailMessage(std::string msg) {
    // The fail panel is shown before this runs, so the lookup finds the text inside it.
    if (!TextFailMessage) TextFailMessage = engine().find("TextFailedMessage");
    if (!TextFailMessage) return;
    // The message is optional, so an object without a Text is passed over here, where widgetOn()
    // would stop the step.
    if (auto* text = TextFailMessage->getComponent<binrun::Text>()) text->text = msg;
}

void gameUIController::setObjectiveText(std::string) {}

// ---- controls -----------------------------------------------------------------------------

void gameUIController::autoFireFunction() {}

// Auto-fire and the manual fire button exclude each other: true hides fireButton and shows the
// autoFire1 sprite, false brings the button back with autoFire2.
void gameUIController::autoFireF2(bool bVal) {
    statics_::AUTO_FIRE = bVal;
    if (fireButton) fireButton->setActive(!bVal);
    widgetOn<binrun::Image>(autoFireButton).sprite = bVal ? autoFire1 : autoFire2;
}

void gameUIController::showActionButton() {
    actionButton->setActive(true);
}

void gameUIController::actionHideShow(bool b) {
    actionButton->setActive(b);
}

void gameUIController::thisGameSetThisButton(binrun::ObjectRef go, bool bo) {
    go->setActive(bo);
}

// Switches one control by its index. With 3 elements, 0 to 2 are accepted; -1 or 3 throws with the
// index and the size in the message, before any object is touched.
void gameUIController::controls_UI_active(int index, bool bo) {
    if (index < 0 || static_cast<size_t>(index) >= controls_UI.size())
        throw std::out_of_range("controls_UI has no element " + std::to_string(index) + " (it holds " +
                                std::to_string(controls_UI.size()) + ")");
    controls_UI[static_cast<size_t>(index)]->setActive(bo);
}

void gameUIController::skipButton() {}

void gameUIController::BannerShow() {}

// ---- open-world missions ------------------------------------------------------------------

void gameUIController::openWorld_missionComplete() {
    engine().setTimeScale(run_time_scale::kPlaying);
    // Does not last: resumeButton() asks for panel 100 two calls later, so no panel is left
    // showing.
    hideShowPanels(10);
    showControls();
    resumeButton();
    // Comes last, once the HUD is back in play. It clears the run flags and raises the stored
    // level, but only if an open-world ending armed it; otherwise the button has merely resumed
    // play.
    gameController::instance->resumeGameAfterMission();
}

void gameUIController::openWorld_missionFailed() {
    engine().setTimeScale(run_time_scale::kPlaying);
    hideShowPanels(10);
    showControls();
    resumeButton();
    // Clears the run flags like the completed mission but keeps the stored level.
    gameController::instance->resumeGameAfterMissionFailed();
}

// ---- starting cutscene --------------------------------------------------------------------

void gameUIController::startingCutsceneOn() {
    // onAwake() sets no time scale when it leaves the start to the cutscene, so it is set here for
    // the cutscene to run at play speed.
    engine().setTimeScale(run_time_scale::kPlaying);
    sCutscene1->setActive(true);
    // Invoked after the cutscene object is switched on, so an authored action can still alter what
    // that did.
    beforeCutsceneOverwrite.invoke();
}

void gameUIController::startingCutsceneClose() {
    sCutscene1->setActive(false);
    afterCutsceneOverwrite.invoke();
    // With this set, onAwake() goes directly to the objective the next time, even at stored level
    // 100.
    statics_::startCutscene1 = true;  // offered once per run of the application
    // From here the state is that of a normal start on the objective, and OK_gameplayStart()
    // continues it.
    engine().setTimeScale(run_time_scale::kObjective);
    objectivePanel->setActive(true);
    hideControls();
}

// ---- statics and registration -------------------------------------------------------------

void gameUIController::reflect(binrun::Reflect<gameUIController>& r) {
    using U = gameUIController;
    r.staticField("instance", &instance);
    r.field("timeText", &U::timeText);
    r.field("GP_things", &U::GP_things);
    r.field("PauseMenu_things", &U::PauseMenu_things);
    r.field("panels", &U::panels);
    // The three panel indexes are registered fields, so a scene whose panels stand in another
    // order can set them without a code change.
    r.field("orderPause", &U::orderPause);
    r.field("orderPass", &U::orderPass);
    r.field("orderFail", &U::orderFail);
    r.field("healthBar", &U::healthBar);
    r.field("objectivePanel", &U::objectivePanel);
    r.field("objectiveText", &U::objectiveText);
    r.field("startFromObjective", &U::startFromObjective);
    r.field("fireButton", &U::fireButton);
    r.field("autoFireButton", &U::autoFireButton);
    r.field("autoFire1", &U::autoFire1);
    r.field("autoFire2", &U::autoFire2);
    r.field("arrayC", &U::arrayC);
    r.field("TextColl1", &U::TextColl1);
    r.field("TextColl2", &U::TextColl2);
    r.field("TextFailMessage", &U::TextFailMessage);
    r.field("RewardText", &U::RewardText);
    r.field("actionButton", &U::actionButton);
    r.field("openWorld_UI", &U::openWorld_UI);
    r.field("thisGameControls", &U::thisGameControls);
    r.field("controls_UI", &U::controls_UI);
    r.field("sCutscene1", &U::sCutscene1);
    r.field("beforeCutsceneOverwrite", &U::beforeCutsceneOverwrite);
    r.field("afterCutsceneOverwrite", &U::afterCutsceneOverwrite);

    r.op("hideShowPanels", &U::hideShowPanels);
    r.op("showControls", &U::showControls);
    r.op("hideControls", &U::hideControls);
    r.op("OK_gameplayStart", &U::OK_gameplayStart);
    r.op("showObjectiveQues", &U::showObjectiveQues);
    r.op("pauseButton", &U::pauseButton);
    r.op("OnApplicationPause", &U::OnApplicationPause);
    r.op("resumeButton", &U::resumeButton);
    r.op("restartButton", &U::restartButton);
    r.op("mainMenuButton", &U::mainMenuButton);
    r.op("nextLevelButton", &U::nextLevelButton);
    r.op("win", &U::win);
    r.op("timeFail", &U::timeFail);
    r.op("healthFail", &U::healthFail);
    r.op("drownFail", &U::drownFail);
    r.op("Fail_score", &U::Fail_score);
    r.op("setRewardText", &U::setRewardText);
    r.op("setTextFailMessage", &U::setTextFailMessage);
    r.op("setObjectiveText", &U::setObjectiveText);
    r.op("autoFireFunction", &U::autoFireFunction);
    r.op("autoFireF2", &U::autoFireF2);
    r.op("showActionButton", &U::showActionButton);
    r.op("actionHideShow", &U::actionHideShow);
    r.op("thisGameSetThisButton", &U::thisGameSetThisButton);  // called with [PATH, bool]
    r.op("controls_UI_active", &U::controls_UI_active);        // called with [index, bool]
    r.op("skipButton", &U::skipButton);
    r.op("BannerShow", &U::BannerShow);
    r.op("openWorld_missionComplete", &U::openWorld_missionComplete);
    r.op("openWorld_missionFailed", &U::openWorld_missionFailed);
    r.op("startingCutsceneClose", &U::startingCutsceneClose);
    // These last four are private methods. reflect() is a member and may take their addresses,
    // which opens them to calls by name only.
    r.op("hideShowThingsGP", &U::hideShowThingsGP);
    r.op("hideShowThingsPauseMenu", &U::hideShowThingsPauseMenu);
    r.op("changeScene", &U::changeScene);
    r.op("startingCutsceneOn", &U::startingCutsceneOn);
}
