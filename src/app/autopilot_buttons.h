#pragma once
// The buttons the autopilot presses, as a player would, on its way from the main menu into a run and
// back: one table for the headless runs and the attract mode alike. A renamed button in the menus'
// scenes is mended here once.

#include <string>
#include <vector>

namespace binrun::autopilot_buttons {

inline constexpr const char* kMenuPlay = "/Canvas/ButtonPlay";                    // main menu (scene 1)
inline constexpr const char* kLevels = "/Canvas/ModePanel/ButtonLevels";          // level selection (2)
inline constexpr const char* kLevelPrefix = "/Canvas/LevelsPanel/Levels/Level";   // + the level number
inline constexpr const char* kShopPlay = "/Canvas/Shop/ButtonPlay";               // the shop over scene 2
inline constexpr const char* kObjectiveOk = "/Canvas/ObjectivePanel/Box/OK";      // gameplay (3), at start
inline constexpr const char* kFailMainMenu = "/Canvas/Panels/Fail/Box/MainMenu";  // gameplay, run over
inline constexpr const char* kPassMainMenu = "/Canvas/Panels/Pass/Box/MainMenu";  // gameplay, level passed

// The buttons of `scene` on the way into a run of `level`, in the order pressed.
inline std::vector<std::string> wayIntoRun(int scene, int level) {
    if (scene == 1) return {kMenuPlay};
    if (scene == 2) return {kLevels, kLevelPrefix + std::to_string(level), kShopPlay};
    return {};
}

}  // namespace binrun::autopilot_buttons
