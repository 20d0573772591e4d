#pragma once
// levelSelection: the level-selection screen (build index 2). It opens the first twenty levels every
// time it lays out its buttons, stores the level the player picks under mode 1 (the gameplay scene
// reads it as its level number and the garbage run as its game type), opens the shop overlay of the
// same scene and, from the shop's play button, loads the gameplay scene.
//
// The children of `levelsParent` are the level buttons, child k being level k + 1; each carries a
// Button and an Image and has at least one child of its own (its label). A button wired in the scene
// keeps its own click list; one left empty gets a levelClickHandler. Every reference but `lock2d` is
// required.

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/sprite.h"

class levelSelection : public binrun::Component {
  public:
    binrun::ObjectRef loadingPanel;
    binrun::ObjectRef levelsParent;
    std::vector<binrun::ObjectRef> listShop;
    binrun::Ref<binrun::AudioSource> bgSound;
    binrun::Ref<binrun::AudioSource> buttonSound;
    binrun::SpriteRef lock2d;  // optional: the picture on locked buttons
    binrun::ObjectRef M_LEVELS;

    void onStart() override;

    void playButtonSound();
    void levelPlay(int i);
    // 1 opens the level list; any other mode goes straight to the shop with the stored level.
    void M_mode(int i);
    void shopButton();
    void realPlay();
    // Back to the scene before this one in build order (the main menu).
    void back();

    // The mode the chosen level is stored under.
    int modeLevels() const { return MODE_LEVELS; }

    static void reflect(binrun::Reflect<levelSelection>& r);

  private:
    void changeScene(int number);
    void init1();

    int MODE_LEVELS = 1;
};
