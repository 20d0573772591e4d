#pragma once
// statics_: the application-wide globals. Set once when the program starts, never stored, never
// reset: what one scene changes (the audio switches, startCutscene1) every later scene sees.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

class statics_ {
  public:
    static inline binrun::ObjectRef currentPlayer;
    static inline int scene_number_mainMenu = 1;
    static inline int scene_number_levelSelection = 2;
    static inline int scene_number_gamePlay = 3;
    static inline int currentWeaponList = 1;
    static inline bool music = true;
    static inline bool sound = true;
    static inline float UNI_VOLUME = 0.5f;
    static inline bool AUTO_FIRE = false;
    static inline std::string levelObjective;
    static inline bool startCutscene1 = false;
    static inline int _currentWeaponDamage = 4;
    static inline int _currentWeaponStaminaCost = 1;
    static inline glm::vec3 playerlastPosition{0, 0, 0};
    static inline glm::vec4 playerlastRotation{0, 0, 0, 0};  // x, y, z, w
    static inline bool GAMEPLAY_STARTED = false;

    // Copies d's world position, then its world rotation, onto s.
    static void posRotSet(binrun::GameObject& s, const binrun::GameObject& d);
    // Activates exactly the element at `ind` and deactivates every other; an index outside the
    // range deactivates them all.
    static void oneTrueAmongAll(binrun::GameObject& p, int ind);
    static void oneTrueAmongAll(const std::vector<binrun::ObjectRef>& p, int ind);
    // Opens this game's store page on Android; does nothing elsewhere.
    static void rateUsS();
    // The store page address: https://<host>/store/apps/details?id=<package id, percent-encoded>.
    static std::string storeDetailsUrl();

    static void reflect(binrun::Reflect<statics_>& r);
};
