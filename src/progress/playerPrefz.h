#pragma once
// playerPrefz: the only gateway to the progress record. Every value is an integer under a string key;
// a key never written reads 0. A per-number key is the prefix followed by the number's decimal digits
// (CURRENTLEVEL1, GUNS0, sessions2, high_score2).

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class playerPrefz : public binrun::Component {
  public:
    static constexpr const char* OpenLevels = "OPENLEVELS";
    static constexpr const char* CurrentLevel = "CURRENTLEVEL";
    static constexpr const char* Mode = "MODE";
    static constexpr const char* Once = "initOnce";
    static constexpr const char* GUNS = "GUNS";
    static constexpr const char* CASH = "CASH";
    static constexpr const char* currentSword = "currentSword";
    static constexpr const char* Sessions = "sessions";
    static constexpr const char* high_score = "high_score";
    static constexpr const char* AllSwords = "AllSwords";
    static constexpr const char* AllAxes = "AllAxes";
    static constexpr const char* currentAxe = "currentAxe";

    // First-run initialisation, once per install (guarded by "initOnce").
    static void onceInADevice();

    static int getOpenLevels();
    static void setOpenLevels(int num);
    static int getMode();
    static void setMode(int num);
    static int getCurrentLevel(int mode);
    static void setCurrentLevel(int mode, int num);
    static bool gunIsUnlocked(int i);
    static void unlockThisGun(int i);
    static void lockThisGun(int i);
    static int getCurrentGun();
    static void setCurrentGun(int x);
    static int getCash();
    static void setCash(int cashi);
    // Refuses (false, nothing changed) when the balance is below `ded`; a balance equal to it is fine.
    static bool deductCash(int ded);
    static int getCurrentSword();
    static void setCurrentSword(int x);
    static int getSession(int x);
    static void setSession(int x, int value);
    static void addSession(int x);
    static int getHIGHSCORE(int mode);
    static void setHIGHSCORE(int mode, int value);

    static std::string numberedKey(const char* prefix, int number) { return prefix + std::to_string(number); }

    static void reflect(binrun::Reflect<playerPrefz>&) {}

  private:
    // The level number without a mode; nothing in the game uses it.
    static int getCurrentLevel();
    static void setCurrentLevel(int num);
};
