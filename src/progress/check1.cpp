/*
 * Logs the stored mode and levels before running the first-run set-up, so on a new install mode 1
 * shows level 0, not the 1 written afterwards.
 */
#include "progress/check1.h"

#include "platform/core/engine.h"
#include "progress/playerPrefz.h"

void check1::onStart() {
    binrun::gameLog(std::to_string(playerPrefz::getMode()));
    binrun::gameLog(std::to_string(playerPrefz::getCurrentLevel(1)));
    binrun::gameLog(std::to_string(playerPrefz::getCurrentLevel(2)));
    binrun::gameLog(std::to_string(playerPrefz::getCurrentLevel(3)));
    playerPrefz::onceInADevice();
}

void check1::init1() {
    playerPrefz::onceInADevice();
}
