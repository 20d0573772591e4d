/*
 * Handles a click in two steps: it stores the level under the owner's mode, then has the owner
 * open the shop.
 */
#include "menus/levelClickHandler.h"

#include "menus/levelSelection.h"
#include "progress/playerPrefz.h"

void levelClickHandler::onClick() {
    playerPrefz::setCurrentLevel(owner->modeLevels(), lev);
    owner->shopButton();
}

void levelClickHandler::reflect(binrun::Reflect<levelClickHandler>& r) {
    r.field("lev", &levelClickHandler::lev);
    r.field("owner", &levelClickHandler::owner);
    r.op("onClick", &levelClickHandler::onClick);
}
