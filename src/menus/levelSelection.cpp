/*
 * Lays out the level buttons from the stored progress and carries the player's choice towards
 * gameplay. onStart() opens or locks each button; a pick stores the current level in playerPrefz
 * and shows the shop objects, and realPlay() later loads the gameplay scene. The chosen level
 * travels through the stored record, not as an argument to the load.
 */
#include "menus/levelSelection.h"

#include "menus/levelClickHandler.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"

using namespace binrun;

namespace {
// A level button lacking its Button or Image stops the layout, as any missing required reference does.
template <class T>
T& required(GameObject& button, const char* what) {
    T* c = button.getComponent<T>();
    if (!c) throw MissingReference(std::string(what) + " on the level button " + button.path());
    return *c;
}
}  // namespace

void levelSelection::onStart() {
    loadingPanel->setActive(false);
    init1();
    if (!statics_::music) {
        bgSound->setVolume(0);
        // With the music off the source is only silenced here, not started.
        return;
    }
    bgSound->play();
    bgSound->setLoop(true);
    bgSound->setVolume(statics_::UNI_VOLUME);
}

void levelSelection::init1() {
    // The first twenty levels are always open, whatever was stored before.
    playerPrefz::setOpenLevels(20);
    for (int k = 0; k < static_cast<int>(levelsParent->childCount()); ++k) {
        GameObject& child = *levelsParent->child(static_cast<size_t>(k));
        Button& button = required<Button>(child, "Button");
        // k counts from 0 and the open levels from 1: with 20 open, k = 19 (level 20) is the last
        // open button.
        if (k < playerPrefz::getOpenLevels()) {
            // Once the call below is pushed the list is no longer empty, so another layout would
            // not add a second handler.
            if (button.onClick.empty()) {
                auto* handler = child.addComponent<levelClickHandler>();
                handler->lev = k + 1;
                handler->owner = Ref<levelSelection>(this);
                EventCall call;
                call.target = ObjectRef(&child);
                // These two strings must match the name used in registerMenuTypes() and the
                // operation listed in levelClickHandler::reflect().
                call.component = "levelClickHandler";
                call.operation = "onClick";
                button.onClick.calls.push_back(call);
            }
            button.interactable = true;
        } else {
            button.interactable = false;
            // Without a lock picture the button keeps its own image and label and is merely not
            // interactable.
            if (lock2d) {
                required<Image>(child, "Image").sprite = lock2d;
                if (child.childCount() > 0) child.child(0)->setActive(false);
            }
        }
    }
}

void levelSelection::playButtonSound() {
    if (!statics_::sound) return;
    buttonSound->stop();
    buttonSound->play();
}

// Takes the same two steps as levelClickHandler::onClick(), with the level passed in by the
// caller.
void levelSelection::levelPlay(int i) {
    playerPrefz::setCurrentLevel(MODE_LEVELS, i);
    shopButton();
}

void levelSelection::M_mode(int i) {
    if (i == 1)
        M_LEVELS->setActive(true);
    else
        shopButton();
}

void levelSelection::shopButton() {
    for (const ObjectRef& o : listShop) o->setActive(true);
}

void levelSelection::realPlay() {
    loadingPanel->setActive(true);
    changeScene(statics_::scene_number_gamePlay);
}

void levelSelection::back() {
    loadingPanel->setActive(true);
    // This screen has build index 2, so the load asks for 1, the main menu.
    changeScene(engine().scenes().activeIndex() - 1);
}

void levelSelection::changeScene(int number) {
    engine().scenes().loadScene(number);
}

void levelSelection::reflect(Reflect<levelSelection>& r) {
    r.field("loadingPanel", &levelSelection::loadingPanel);
    r.field("levelsParent", &levelSelection::levelsParent);
    r.field("listShop", &levelSelection::listShop);
    r.field("bgSound", &levelSelection::bgSound);
    r.field("buttonSound", &levelSelection::buttonSound);
    r.field("lock2d", &levelSelection::lock2d);
    r.field("M_LEVELS", &levelSelection::M_LEVELS);
    r.op("playButtonSound", &levelSelection::playButtonSound);
    r.op("levelPlay", &levelSelection::levelPlay);
    r.op("M_mode", &levelSelection::M_mode);
    r.op("shopButton", &levelSelection::shopButton);
    r.op("realPlay", &levelSelection::realPlay);
    r.op("back", &levelSelection::back);
}
