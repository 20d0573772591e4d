/*
 * Adds the seven menu component types to the registry. The strings are names that other code
 * relies on: levelSelection writes "levelClickHandler" into the click calls it builds.
 */
#include "menus/menu_types.h"
#include "menus/adsController.h"
#include "menus/backKeyHandler.h"
#include "menus/levelClickHandler.h"
#include "menus/levelSelection.h"
#include "menus/mainMenu.h"
#include "menus/nextSceneLoad.h"
#include "menus/shop_script.h"

void registerMenuTypes(binrun::Registry& r) {
    r.add<mainMenu>("mainMenu");
    r.add<levelSelection>("levelSelection");
    r.add<levelClickHandler>("levelClickHandler");
    r.add<shop_script>("shop_script");
    r.add<nextSceneLoad>("nextSceneLoad");
    r.add<adsController>("adsController");
    r.add<backKeyHandler>("backKeyHandler");
}
