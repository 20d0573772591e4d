/*
 * Gives the integer key-value store named getters and setters, so callers do not build keys
 * themselves. Nothing is cached here: each getter reads the store and each setter writes to it.
 * Values are stored as given, without range checks, and just the cash deduction and the session
 * counter do arithmetic on them.
 */
#include "progress/playerPrefz.h"

#include "platform/core/checked.h"
#include "platform/core/engine.h"

namespace {
binrun::KeyValueStore& store() {
    return binrun::engine().store();
}
int read(const std::string& key) {
    return store().get(key);
}
void write(const std::string& key, int value) {
    store().set(key, value);
}
}  // namespace

void playerPrefz::onceInADevice() {
    // Only the presence of the key counts, not its value; without this test each call would reset
    // the progress to the first level.
    if (store().has(Once)) return;
    write(Once, 100);
    setOpenLevels(1);
    setCurrentLevel(1, 1);
    unlockThisGun(0);
}

int playerPrefz::getOpenLevels() {
    return read(OpenLevels);
}
void playerPrefz::setOpenLevels(int num) {
    write(OpenLevels, num);
}
int playerPrefz::getMode() {
    return read(Mode);
}
void playerPrefz::setMode(int num) {
    write(Mode, num);
}
int playerPrefz::getCurrentLevel(int mode) {
    return read(numberedKey(CurrentLevel, mode));
}
void playerPrefz::setCurrentLevel(int mode, int num) {
    write(numberedKey(CurrentLevel, mode), num);
}
int playerPrefz::getCurrentLevel() {
    return read(CurrentLevel);
}
void playerPrefz::setCurrentLevel(int num) {
    write(CurrentLevel, num);
}
bool playerPrefz::gunIsUnlocked(int i) {
    // Any non-zero value counts as unlocked; `unlockThisGun` writes 10 and `lockThisGun` writes 0.
    return read(numberedKey(GUNS, i)) != 0;
}
void playerPrefz::unlockThisGun(int i) {
    write(numberedKey(GUNS, i), 10);
}
void playerPrefz::lockThisGun(int i) {
    write(numberedKey(GUNS, i), 0);
}
int playerPrefz::getCurrentGun() {
    // The bare prefix holds the selected gun, apart from the numbered keys such as GUNS0 that hold
    // the locks.
    return read(GUNS);
}
void playerPrefz::setCurrentGun(int x) {
    write(GUNS, x);
}
int playerPrefz::getCash() {
    return read(CASH);
}
void playerPrefz::setCash(int cashi) {
    write(CASH, cashi);
}

bool playerPrefz::deductCash(int ded) {
    // With a balance of 100, a price of 100 passes and leaves 0, while 101 is refused.
    if (getCash() < ded) return false;
    setCash(binrun::saturatingSub(getCash(), ded));  // a negative price raises the balance, up to the limit
    return true;
}

int playerPrefz::getCurrentSword() {
    return read(currentSword);
}
void playerPrefz::setCurrentSword(int x) {
    write(currentSword, x);
}
int playerPrefz::getSession(int x) {
    return read(numberedKey(Sessions, x));
}
void playerPrefz::setSession(int x, int value) {
    write(numberedKey(Sessions, x), value);
}
void playerPrefz::addSession(int x) {
    // Saturating addition keeps the count at the integer limit instead of overflowing.
    setSession(x, binrun::saturatingAdd(getSession(x), 1));
}
int playerPrefz::getHIGHSCORE(int mode) {
    return read(numberedKey(high_score, mode));
}
void playerPrefz::setHIGHSCORE(int mode, int value) {
    // The stored score is overwritten even by a lower one, so comparing them is up to the caller.
    write(numberedKey(high_score, mode), value);
}
