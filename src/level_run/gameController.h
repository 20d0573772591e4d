#pragma once
// gameController: the gameplay scene's level controller.
//
// At creation it corrects a stored level of 0 or less to 1, takes the level's countdown time and
// objective from the level table `LD` (LD[mode - 1].lData[level - 1]), switches on the level's own
// group of objects and makes the pause callback; at start it runs the level music (init1). It owns
// the end of every run: the pass paths unlock the next level and pay the reward, the fail paths
// show the fail panels, the time-out records the best score and counts the run. The first pass or
// fail wins (`GamePlayOver`); later ones do nothing, except the time-out's recording steps.
//
// One per scene: the first controller becomes `instance`; a later one destroys its own object but
// still runs the rest of its creation (so it still resets the run flags). The statics keep their
// values across scene loads.
//
// Scene contract: `bgSound`, `buttonSound`, `rateUsPanel` and `ui_controller` are required;
// `soundsList` holds the fail clip (0) and the pass clip (1); `levels_objs_toActive` is optional.
// A stored level with no entry in the table plays the last entry of its mode (one log line).

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

class gameUIController;

class gameController : public binrun::Component {
  public:
    // One level: its countdown in seconds and its objective text.
    struct levelData {
        int time = 0;
        std::string description;
        static void reflect(binrun::Reflect<levelData>& r) {
            r.field("time", &levelData::time);
            r.field("description", &levelData::description);
        }
    };
    // The levels of one mode, index level - 1.
    struct levelsD {
        std::vector<levelData> lData;
        static void reflect(binrun::Reflect<levelsD>& r) { r.field("lData", &levelsD::lData); }
    };
    enum class failiures {
        nothingJustFail = 0,
        timeFail = 1,
        healthFail = 2,
        crashFail = 3,
        drowned = 4,
        score = 5
    };
    // A list of callbacks taking one bool: true on pause, false on resume.
    class singleDelegate {
      public:
        singleDelegate() = default;
        explicit singleDelegate(std::function<void(bool)> first) { add(std::move(first)); }
        void add(std::function<void(bool)> callback) { callbacks_.push_back(std::move(callback)); }
        void operator()(bool value) const {
            for (const auto& c : callbacks_) c(value);
        }
        size_t size() const { return callbacks_.size(); }

      private:
        std::vector<std::function<void(bool)>> callbacks_;
    };

    static inline binrun::Ref<gameController> instance;
    std::vector<levelsD> LD;
    static inline bool GamePlayOver = false;
    binrun::Ref<gameUIController> ui_controller;

  private:
    int MODE_LEVELS = 1;
    int currentLevel = 0;

  public:
    std::vector<int> EnemyArray1;
    int enemyKilled = 0;
    int enemyTotal = 100;
    std::vector<binrun::ObjectRef> players;
    binrun::ObjectRef currentPlayer;
    singleDelegate pauseDelegate;
    binrun::Ref<binrun::AudioSource> bgSound;
    std::vector<binrun::AudioClipRef> soundsList;  // 0 fail, 1 pass
    binrun::Ref<binrun::AudioSource> buttonSound;
    binrun::ObjectRef levels_objs_toActive;  // child i holds the objects of level i + 1

  private:
    float soundVol = 0;

  public:
    binrun::ObjectRef levelsTransforms;
    binrun::ObjectRef rateUsPanel;
    static inline bool pressOnlyOneTime = false;

    void playButtonSound();
    void all_static_zero();
    void soundLow();
    void recoverSound();
    void setEnemyTotal(int num);
    void oneEnemyDown();
    // Schedules the standard pass after `time` seconds of game time.
    void LevelPassed(float time);
    void LevelPassed_delay(float time1);
    void LevelPassed();
    void LevelPassed_openWorld();
    // Time-out game over: records the best score and the run, then fails with `score`.
    void LevelFailed();
    void LevelFailed(failiures condition);
    void LevelFailedOLD();
    void LevelFailed_openWorld();
    // Waits time1 seconds of game time, then fails with `conditon`. Started as the sequence
    // "delayGameOver": startSequence("delayGameOver", delayGameOver(t, c)).
    binrun::Sequence delayGameOver(float time1, failiures conditon);
    // The rewarded-video continue offer: a completed video continues the run here.
    void watchVideoTime();
    void resumeFromVideo();
    void rateButtonYes();
    void resumeGameAfterMission();
    void resumeGameAfterMissionFailed();

    int level() const { return currentLevel; }
    int mode() const { return MODE_LEVELS; }

    void onAwake() override;
    void onStart() override;

    static void reflect(binrun::Reflect<gameController>& r);

  private:
    void init1();
    binrun::Sequence startSequenceSteps();
    void setPosition(binrun::ObjectRef trans);
    void invokePass();
    // The steps every pass shares once its sound has played: frozen time, the pass panel, unlock, reward.
    void finishPass();
    void commonGamePlayOver();
    void example(bool bVal);
    void playAtMainCamera(const binrun::AudioClipRef& clip);
    const levelData* levelEntry();
};

// The pause callback is made at creation; a scene cannot author it. It reads as its number of
// callbacks.
namespace binrun {
template <>
struct Codec<gameController::singleDelegate> {
    static json save(const gameController::singleDelegate& d) { return d.size(); }
    static std::string load(const json&, gameController::singleDelegate&, LoadContext&) {
        return "the pause callback is made at creation and cannot be set";
    }
};
}  // namespace binrun
