#pragma once
// gameUIController: the gameplay HUD. Shows the countdown, switches between the gameplay controls
// and the panels (the ordered children of `panels`: showing panel n activates exactly child n, 100
// hides them all), opens the level on the objective panel, and runs the pause, resume, restart,
// main-menu and next-level buttons, the result texts and a few control toggles.
//
// Game time scales set here (run_time_scale.h): kPlaying, kEnded while the objective is re-shown
// during play, kPaused, kObjective at level start and after the cutscene. Runs that end are frozen
// at kEnded by the level controller.
//
// One per scene: the first HUD becomes `instance`; a later one destroys its own object but still
// runs the rest of its creation. The pause callback is called only when a level controller exists;
// the task feedback's bar (feedback_bar.h) is shown and hidden with the controls when present.
//
// Scene contract: `TextFailMessage`, `fireButton` are optional (the fail message is looked up by
// the name "TextFailedMessage" when not set); every other reference is required. `autoFireButton`
// and `RewardText` carry an Image and a Text.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/ui/event_list.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

class gameUIController : public binrun::Component {
  public:
    struct openWorldUI {
        binrun::ObjectRef missionComplete;
        void func1() {}
        static void reflect(binrun::Reflect<openWorldUI>& r) {
            r.field("missionComplete", &openWorldUI::missionComplete);
        }
    };
    struct thisGameButtons {
        binrun::ObjectRef pickUpButton;  // shown by the on-foot player's triggers
        static void reflect(binrun::Reflect<thisGameButtons>& r) {
            r.field("pickUpButton", &thisGameButtons::pickUpButton);
        }
    };

    static inline binrun::Ref<gameUIController> instance;
    binrun::Ref<binrun::Text> timeText;
    std::vector<binrun::ObjectRef> GP_things;         // gameplay controls
    std::vector<binrun::ObjectRef> PauseMenu_things;  // shown only while paused
    binrun::ObjectRef panels;
    int orderPause = 0;
    int orderPass = 1;
    int orderFail = 2;
    binrun::Ref<binrun::Image> healthBar;
    binrun::ObjectRef objectivePanel;
    binrun::Ref<binrun::Text> objectiveText;
    bool startFromObjective = false;
    binrun::ObjectRef fireButton;      // optional
    binrun::ObjectRef autoFireButton;  // carries an Image
    binrun::SpriteRef autoFire1;       // auto-fire on
    binrun::SpriteRef autoFire2;       // auto-fire off
    std::vector<char> arrayC;
    binrun::Ref<binrun::Text> TextColl1;  // collected count on the fail panel
    binrun::Ref<binrun::Text> TextColl2;  // best score on the fail panel
    binrun::ObjectRef TextFailMessage;    // optional; carries a Text
    binrun::ObjectRef RewardText;         // carries a Text
    binrun::ObjectRef actionButton;
    openWorldUI openWorld_UI;
    thisGameButtons thisGameControls;
    std::vector<binrun::ObjectRef> controls_UI;
    binrun::ObjectRef sCutscene1;
    binrun::EventList beforeCutsceneOverwrite;
    binrun::EventList afterCutsceneOverwrite;

    // Panels and controls.
    void hideShowPanels(int num);
    void showControls();
    void hideControls();

    // Objective and pause.
    void OK_gameplayStart();
    void showObjectiveQues();
    void pauseButton();
    void resumeButton();
    // The game goes to the background (true) or comes back (false): a run in play pauses as with the
    // pause button, and stays paused on coming back until the player resumes it.
    void OnApplicationPause(bool paused);

    // Scene buttons (they leave the time scale to the next scene's HUD).
    void restartButton();
    void mainMenuButton();
    // Raises the stored level of mode 1 up to 15, then reloads the gameplay scene.
    void nextLevelButton();

    // Result panels.
    void win();
    void timeFail();
    void healthFail();
    void drownFail();
    void Fail_score();
    void setRewardText(std::string msg);
    void setTextFailMessage(std::string msg);
    void setObjectiveText(std::string obj);

    // Controls.
    void autoFireFunction();
    void autoFireF2(bool bVal);
    void showActionButton();
    void actionHideShow(bool b);
    void thisGameSetThisButton(binrun::ObjectRef go, bool bo);
    void controls_UI_active(int index, bool bo);
    void skipButton();
    void BannerShow();

    // Open-world missions.
    void openWorld_missionComplete();
    void openWorld_missionFailed();

    void startingCutsceneClose();

    void onAwake() override;
    void onUpdate() override;

    static void reflect(binrun::Reflect<gameUIController>& r);

  private:
    void hideShowThingsGP(bool b);
    void hideShowThingsPauseMenu(bool b);
    void changeScene(int number);
    void startingCutsceneOn();
    void pauseCallback(bool paused);
};
