#pragma once
// moduleAfterEffects: feedback for a finished task or a story point in the gameplay scene.
//
// Task effects: entry k of `taskParticles` (0 the full effect, 1 the small one) is moved to the
// given world position and its particle effect restarted there; the same object is reused, so a
// second request for an entry moves and restarts the running effect. Then the task sound plays
// (soundManager drops it while it still plays). An index outside the list logs one line and does
// nothing.
//
// Dialogue: showDial(delaySec) starts a step: the bar's text line is cleared and the bar shown once
// the player has confirmed the objective (statics_::GAMEPLAY_STARTED), and `dIndex` grows by one
// `delaySec` s of game time later (HideBar). The bar then stays up until the HUD hides it with
// hideFB(false); hideFB does nothing before the first showDial. Each showDial is its own step, so
// two close together show the bar twice and advance `dIndex` twice.
//
// The baby of levels 7 and 8 is contented from the start of the level; on level 7 the third
// dialogue step (dIndex 2) makes it cry and the fifth (dIndex 4) contented again.
//
// The last created one is `instance`. SM, the effect entries, bar and barUI are required scene
// references; `parentSimpleDialouges` holds one dialogue group per level (child k for level k + 1):
// a level with dialogue points but without one gets no dialogue bar, with one log line at start, and
// `binrun --check-scenes` reports it for every such level of the scene.

#include <vector>

#include "effects/soundManager.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

class moduleAfterEffects : public binrun::Component {
  public:
    static inline binrun::Ref<moduleAfterEffects> instance;

    binrun::Ref<soundManager> SM;
    std::vector<binrun::ObjectRef> taskParticles;  // each carries a ParticleSystem
    binrun::ObjectRef tempP;                       // the entry played last
    binrun::ObjectRef bar;
    binrun::Ref<binrun::Text> barUI;
    bool xOnce = false;
    int dIndex = 0;
    binrun::ObjectRef parentSimpleDialouges;

    void onAwake() override;
    void onStart() override;
    // The scene check's question: a level whose objects hold a dialogue point needs a dialogue group.
    std::vector<std::string> levelProblems(int level, const binrun::GameObject& levelObjects) const override;

    void playTaskComplete(glm::vec3 worldPos);
    void playTaskCompleteSmall(glm::vec3 worldPos);
    void playTaskCompleteByIndex(glm::vec3 worldPos, int indexT);
    // The same, at an object's position: the form scene event lists and the console bind.
    void playTaskCompleteAt(binrun::GameObject* where);
    void playTaskCompleteSmallAt(binrun::GameObject* where);
    void playTaskCompleteByIndexAt(binrun::GameObject* where, int indexT);
    // A uniformly drawn index into `arr` (0 for an empty one).
    int getIndex(const std::vector<binrun::ObjectRef>& arr) const;

    void showDial(int delaySec);
    void hideFB(bool v);
    void HideBar();
    static void reflect(binrun::Reflect<moduleAfterEffects>& r);

  private:
    binrun::Sequence showDial2(int delaySec);
    std::string getDialouge() const;
    std::string missingDialogueGroup(int level) const;  // "" when the level has its group
    void extra();
};
