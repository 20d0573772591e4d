/*
 * Takes a level from its setup to its end. Creation clears the run flags and copies the level's
 * time and objective into statics; start prepares the jingles and the music. The pass and fail
 * methods share the GamePlayOver guard: the first one sets it and freezes time, and a later one
 * returns early. The open-world endings also raise pressOnlyOneTime, which the two mission resumes
 * consume before clearing the flags for the next mission. Rewards, unlocks and scores go to
 * playerPrefz, and most endings show their result through the HUD's static instance.
 */
#include "level_run/gameController.h"

#include "level_run/gameUIController.h"
#include "level_run/run_score.h"
#include "level_run/run_time_scale.h"
#include "level_run/timeController.h"
#include "platform/audio/audio_host.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/checked.h"
#include "platform/core/engine.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"

using binrun::engine;
using binrun::gameLog;

namespace {

// Can be null, and both callers handle that: the end message is skipped, and a sound is played at
// the world origin.
binrun::GameObject* mainCamera() {
    return engine().findWithTag("MainCamera");
}

}  // namespace

// ---- creation and start -------------------------------------------------------------------

void gameController::onAwake() {
    // Must come before the level is read below: levelEntry() checks only the upper bound, so a
    // stored 0 would index the table at -1.
    if (playerPrefz::getCurrentLevel(MODE_LEVELS) <= 0) playerPrefz::setCurrentLevel(MODE_LEVELS, 1);
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        engine().destroy(&gameObject());  // the first controller stays; this one still finishes
    }
    // GamePlayOver is static and may still be true from the run before a scene load; left so,
    // every pass or fail of the new level would return at its guard.
    all_static_zero();
    currentLevel = playerPrefz::getCurrentLevel(MODE_LEVELS);
    if (const levelData* entry = levelEntry()) {
        timeController::time = static_cast<float>(entry->time);
        statics_::levelObjective = entry->description;
    }
    // Child index is level - 1, taken from the real level and not from the table entry. With 10
    // entries and level 12, time and objective come from entry 10, but child 11 is the one asked
    // for.
    if (levels_objs_toActive) statics_::oneTrueAmongAll(*levels_objs_toActive, currentLevel - 1);
    // Replaces the whole callback list, so anything added to pauseDelegate before creation is
    // lost; add callbacks afterwards.
    pauseDelegate = singleDelegate([this](bool b) { example(b); });
}

// Returns the entry at index level - 1, the last entry when the level lies beyond the table, or
// null when the mode has no levels. With 10 levels, level 3 gives index 2 and level 12 gives index
// 9. The pointer leads into LD, so it holds only while those vectors are unchanged.
const gameController::levelData* gameController::levelEntry() {
    const std::string where =
        "level " + std::to_string(currentLevel) + " of mode " + std::to_string(MODE_LEVELS);
    // The order of the tests matters: LD is indexed only after the mode is known to be within 1
    // and LD.size(). The empty test also makes levels.back() valid further down.
    if (MODE_LEVELS < 1 || MODE_LEVELS > static_cast<int>(LD.size()) || LD[MODE_LEVELS - 1].lData.empty()) {
        gameLog("the level table has no levels for mode " + std::to_string(MODE_LEVELS) + "; " + where +
                " keeps the previous time and objective");
        return nullptr;
    }
    const std::vector<levelData>& levels = LD[MODE_LEVELS - 1].lData;
    if (currentLevel > static_cast<int>(levels.size())) {
        gameLog("the level table has no entry for " + where + "; playing the time and objective of level " +
                std::to_string(levels.size()));
        return &levels.back();
    }
    return &levels[currentLevel - 1];
}

void gameController::onStart() {
    // The pass and fail jingles are made now, with the level: made when the run ends, they would
    // stall the game on its last frame.
    if (auto* audio = engine().system<binrun::AudioHost>())
        for (const binrun::AudioClipRef& clip : soundsList)
            if (clip) audio->clip(clip.name);
    startSequence("Start", startSequenceSteps());
}

// init1() runs ahead of the wait, so the music setup is not delayed by it; the wait only keeps the
// sequence alive a little longer.
binrun::Sequence gameController::startSequenceSteps() {
    init1();
    co_await binrun::wait(0.01f);
}

// Both branches set the listener volume, so the result depends on statics_::music alone and not on
// what an earlier level left there.
void gameController::init1() {
    if (statics_::music) {
        bgSound->play();
        bgSound->setLoop(true);
        // Kept as the full music volume: soundLow() scales it and recoverSound() goes back to it.
        soundVol = bgSound->volume;
        binrun::AudioListener::setVolume(1);
    } else {
        // The listener at 0 silences every sound of the level, effects and clicks included.
        bgSound->setEnabled(false);
        binrun::AudioListener::setVolume(0);
    }
}

// ---- small operations ---------------------------------------------------------------------

void gameController::playButtonSound() {
    if (statics_::sound) buttonSound->play();
}

// Resets the kill counters of this instance along with the statics. It also runs on both mission
// resumes, so a total given through setEnemyTotal() falls back to 100 there and has to be set
// again.
void gameController::all_static_zero() {
    GamePlayOver = false;
    enemyKilled = 0;
    enemyTotal = 100;
    statics_::GAMEPLAY_STARTED = false;
}

// Lowers the music to a quarter for 2 seconds. The quarter is taken from soundVol and not from the
// current volume, so repeated calls do not add up: with 0.8 each call gives 0.2.
void gameController::soundLow() {
    bgSound->setVolume(soundVol * 0.25f);
    // Scheduled by name, so renaming recoverSound() means changing this string too.
    invoke("recoverSound", 2);
}

void gameController::recoverSound() {
    bgSound->setVolume(soundVol);
}

void gameController::setEnemyTotal(int num) {
    enemyTotal = num;
}

void gameController::oneEnemyDown() {
    enemyKilled += 1;
}

void gameController::rateButtonYes() {
    statics_::rateUsS();
}

void gameController::example(bool) {}

// Both trans and currentPlayer must be set; the player takes over the position and the rotation of
// trans.
void gameController::setPosition(binrun::ObjectRef trans) {
    gameLog("setPos" + trans->path());
    currentPlayer->setPosition(trans->position());
    currentPlayer->setRotation(trans->rotation());
}

// Sends the pass by message to this object first and then to the player's object, so currentPlayer
// must be set.
void gameController::invokePass() {
    engine().sendMessage(gameObject(), "LevelPassed");
    engine().sendMessage(*currentPlayer, "LevelPassed");
}

void gameController::commonGamePlayOver() {
    // Nothing in the game listens; the message marks the end of a run for the camera's object.
    if (binrun::GameObject* camera = mainCamera())
        engine().sendMessage(*camera, "GP_over", binrun::json(), false);
}

// Plays apart from the bgSound source, which is why a jingle can be heard both after the music has
// been stopped and over music that goes on.
void gameController::playAtMainCamera(const binrun::AudioClipRef& clip) {
    binrun::GameObject* camera = mainCamera();
    binrun::AudioSource::playClipAtPoint(clip, camera ? camera->position() : glm::vec3(0), 1);
}

// ---- pass paths ---------------------------------------------------------------------------

void gameController::LevelPassed(float time) {
    // The name leads to the overload without arguments, not back to this one. If the run ends
    // during the delay, that overload finds GamePlayOver set and does nothing.
    invoke("LevelPassed", time);
}

void gameController::LevelPassed_delay(float time1) {
    invoke("LevelPassed", time1);
}

void gameController::LevelPassed() {
    if (GamePlayOver) return;
    bgSound->stop();
    // The size is tested before the element is read; with no pass clip the jingle is left out and
    // the pass still counts.
    if (soundsList.size() > 1 && soundsList[1]) playAtMainCamera(soundsList[1]);
    finishPass();
}

void gameController::LevelPassed_openWorld() {
    if (GamePlayOver) return;
    // Arms resumeGameAfterMission(), which returns at once without it. Set after the guard, so a
    // pass that comes too late cannot arm it again.
    pressOnlyOneTime = true;
    // This path requires the clip: at() throws on a shorter list, before any unlock or reward.
    playAtMainCamera(soundsList.at(1));  // the music keeps playing
    finishPass();
}

// Has no guard of its own, so callers must test GamePlayOver first; a second run would pay the
// reward again. The unlock only moves upwards: passing level 3 with 3 levels open stores 4, and
// replaying level 2 afterwards leaves the 4 alone.
void gameController::finishPass() {
    GamePlayOver = true;
    engine().setTimeScale(run_time_scale::kEnded);
    gameUIController& hud = *gameUIController::instance;
    hud.hideShowPanels(hud.orderPass);
    hud.hideControls();
    commonGamePlayOver();
    // Stored values may stand at the limit of an int: sums stop there instead of wrapping.
    if (currentLevel >= playerPrefz::getOpenLevels())
        playerPrefz::setOpenLevels(binrun::saturatingAdd(currentLevel, 1));
    // Level 3 pays 3 * 50 + 100 = 250, shown as "250$".
    const int reward = binrun::saturatingAdd(binrun::saturatingMul(currentLevel, 50), 100);
    playerPrefz::setCash(binrun::saturatingAdd(playerPrefz::getCash(), reward));
    hud.setRewardText(std::to_string(reward) + "$");
}

// ---- fail paths ---------------------------------------------------------------------------

void gameController::LevelFailed(failiures condition) {
    if (GamePlayOver) return;
    bgSound->stop();
    if (!soundsList.empty() && soundsList[0]) playAtMainCamera(soundsList[0]);
    commonGamePlayOver();
    gameLog("failed");
    GamePlayOver = true;
    gameUIController& hud = *gameUIController::instance;
    switch (condition) {
        case failiures::timeFail:
            hud.hideShowPanels(hud.orderFail);
            hud.hideControls();
            break;
        case failiures::healthFail:
            hud.healthFail();
            break;
        case failiures::drowned:
            hud.drownFail();
            break;
        case failiures::score:
            hud.Fail_score();
            break;
        // These two end the run without a panel and leave the controls as they are.
        case failiures::nothingJustFail:
        case failiures::crashFail:
            break;
    }
    engine().setTimeScale(run_time_scale::kEnded);
}

void gameController::LevelFailed() {
    // The stored level number of the mode is also the garbage run's game type.
    const int mode = playerPrefz::getCurrentLevel(MODE_LEVELS);
    const int score = level_run::garbageRunScore();
    // Stored before the fail call below because Fail_score() reads the best score back from
    // playerPrefz while it fills the panel. An equal score is not written again.
    if (playerPrefz::getHIGHSCORE(mode) < score) playerPrefz::setHIGHSCORE(mode, score);
    // Counted before the log line and the even test below, so both include the run that has just
    // ended.
    playerPrefz::addSession(mode);
    // After a pass or an earlier fail this does nothing, but the run is still recorded.
    LevelFailed(failiures::score);
    gameLog("mode_" + std::to_string(mode) + "_session_" + std::to_string(playerPrefz::getSession(mode)) +
            "_numberOfBags_" + std::to_string(score));
    // Opens the panel on every second recorded run: sessions 2, 4 and 6 show it, 1, 3 and 5 do
    // not.
    if (playerPrefz::getSession(mode) % 2 == 0) rateUsPanel->setActive(true);
}

// Goes straight to the overload with a condition, so neither the best score nor the session count
// is touched.
void gameController::LevelFailedOLD() {
    LevelFailed(failiures::timeFail);
}

// Shows no panel and hides no controls; it freezes the run and arms
// resumeGameAfterMissionFailed(). Like the open-world pass it needs its clip, since at(0) throws
// on an empty list.
void gameController::LevelFailed_openWorld() {
    if (GamePlayOver) return;
    pressOnlyOneTime = true;
    playAtMainCamera(soundsList.at(0));  // the music keeps playing
    GamePlayOver = true;
    engine().setTimeScale(run_time_scale::kEnded);
    commonGamePlayOver();
}

binrun::Sequence gameController::delayGameOver(float time1, failiures conditon) {
    co_await binrun::wait(time1);
    // GamePlayOver is tested in here, after the wait, so a pass or another fail that happens
    // meanwhile wins.
    LevelFailed(conditon);
}

// ---- continue offer and mission resumes ---------------------------------------------------

void gameController::watchVideoTime() {
    resumeFromVideo();
}

// Takes a finished run back into play: panels off, controls on, timer restarted with 30. Clearing
// GamePlayOver is what lets the continued run end again, as every ending returns while it is set.
void gameController::resumeFromVideo() {
    ui_controller->hideShowPanels(100);
    ui_controller->showControls();
    timeController::instance->startTimerLevel(30);
    GamePlayOver = false;
    engine().setTimeScale(run_time_scale::kPlaying);
}

void gameController::resumeGameAfterMission() {
    // Lets one finished mission advance the level once: the first call turns a stored 4 into 5,
    // and a repeated press returns here.
    if (!pressOnlyOneTime) return;
    pressOnlyOneTime = false;
    all_static_zero();
    gameLog("  ++   " + std::to_string(playerPrefz::getCurrentLevel(MODE_LEVELS)));
    playerPrefz::setCurrentLevel(MODE_LEVELS, playerPrefz::getCurrentLevel(MODE_LEVELS) + 1);
    gameLog("  ++   " + std::to_string(playerPrefz::getCurrentLevel(MODE_LEVELS)));
}

// Uses the same one-time guard as the passed mission but leaves the stored level number alone.
void gameController::resumeGameAfterMissionFailed() {
    if (!pressOnlyOneTime) return;
    pressOnlyOneTime = false;
    all_static_zero();
}

// ---- statics and registration -------------------------------------------------------------

void gameController::reflect(binrun::Reflect<gameController>& r) {
    using G = gameController;
    r.staticField("instance", &instance);
    r.field("LD", &G::LD);
    r.staticField("GamePlayOver", &GamePlayOver);
    r.field("ui_controller", &G::ui_controller);
    r.field("MODE_LEVELS", &G::MODE_LEVELS);
    r.field("currentLevel", &G::currentLevel);
    r.field("EnemyArray1", &G::EnemyArray1);
    r.field("enemyKilled", &G::enemyKilled);
    r.field("enemyTotal", &G::enemyTotal);
    r.field("players", &G::players);
    r.field("currentPlayer", &G::currentPlayer);
    r.field("pauseDelegate", &G::pauseDelegate);
    r.field("bgSound", &G::bgSound);
    r.field("soundsList", &G::soundsList);
    r.field("buttonSound", &G::buttonSound);
    r.field("levels_objs_toActive", &G::levels_objs_toActive);
    r.field("soundVol", &G::soundVol);
    r.field("levelsTransforms", &G::levelsTransforms);
    r.field("rateUsPanel", &G::rateUsPanel);
    r.staticField("pressOnlyOneTime", &pressOnlyOneTime);

    r.op("playButtonSound", &G::playButtonSound);
    r.op("all_static_zero", &G::all_static_zero);
    r.op("soundLow", &G::soundLow);
    r.op("recoverSound", &G::recoverSound);
    r.op("setEnemyTotal", &G::setEnemyTotal);
    r.op("oneEnemyDown", &G::oneEnemyDown);
    // Two operations share this name, so the casts are needed to pick the overload; a plain
    // &G::LevelPassed would be ambiguous. The same holds for LevelFailed below.
    r.op("LevelPassed", static_cast<void (G::*)(float)>(&G::LevelPassed));
    r.op("LevelPassed", static_cast<void (G::*)()>(&G::LevelPassed));
    r.op("LevelPassed_delay", &G::LevelPassed_delay);
    r.op("LevelPassed_openWorld", &G::LevelPassed_openWorld);
    r.op("LevelFailed", static_cast<void (G::*)()>(&G::LevelFailed));
    r.op("LevelFailed", static_cast<void (G::*)(failiures)>(&G::LevelFailed));
    r.op("LevelFailedOLD", &G::LevelFailedOLD);
    r.op("delayGameOver", &G::delayGameOver);  // called with [seconds, condition]
    r.op("LevelFailed_openWorld", &G::LevelFailed_openWorld);
    r.op("watchVideoTime", &G::watchVideoTime);
    r.op("resumeFromVideo", &G::resumeFromVideo);
    r.op("rateButtonYes", &G::rateButtonYes);
    r.op("resumeGameAfterMission", &G::resumeGameAfterMission);
    r.op("resumeGameAfterMissionFailed", &G::resumeGameAfterMissionFailed);
    // The operations from here on are private methods; registering them makes them callable by
    // name while C++ callers outside the class still cannot reach them.
    r.op("init1", &G::init1);
    r.op("setPosition", &G::setPosition);
    r.op("invokePass", &G::invokePass);
    r.op("commonGamePlayOver", &G::commonGamePlayOver);
    r.op("example", &G::example);
}
