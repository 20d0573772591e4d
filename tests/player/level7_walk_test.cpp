// Level 7 from the repository's gameplay scene, walked to its pass through real physics: the
// autopilot holds the stick, the doors open in front of the player, a portal carries it across the
// house, and touching the vacuum cleaner passes the level 7 s later.

#include <gtest/gtest.h>

#include "app/walk_autopilot.h"
#include "level_run/gameController.h"
#include "level_run/gameUIController.h"
#include "support/game_console.h"

namespace binrun::test {
namespace {

TEST(OnFootLevels, LevelSevenIsWalkedThroughDoorsAndAPortalToItsPass) {
    GameConsole g;
    g.run("prefs CURRENTLEVEL1 7");
    g.run("load 3");
    g.run("frames 3");
    EXPECT_EQ(g.run("text /Canvas/ObjectivePanel/Box/Objective"),
              "Find the vacuum cleaner (and mind the water).");
    g.run("press /Canvas/ObjectivePanel/Box/OK");
    Engine& e = g.app.engine();
    GameObject* player = e.findWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(gameController::instance->currentPlayer.get(), player);
    EXPECT_NE(player->path(), "/Truck");
    EXPECT_FALSE(e.findByPath("/Canvas/Timer")->activeSelf());  // no countdown

    WalkAutopilot* pilot = attachWalkAutopilot(e);
    ASSERT_NE(pilot, nullptr);
    const glm::vec3 truckBefore = e.findByPath("/Truck")->position();
    for (int i = 0; i < 60 * 60 && !gameController::GamePlayOver; ++i) g.app.frame(1.0 / 60.0);
    ASSERT_TRUE(gameController::GamePlayOver);
    EXPECT_TRUE(e.findByPath("/Canvas/Panels/Pass")->activeSelf());
    EXPECT_EQ(pilot->stuckCount(), 0);
    int doors = 0, portals = 0;
    for (const auto& l : e.log().lines()) {
        doors += l == "DoorSwitch";
        portals += l.rfind("entered     Portal", 0) == 0;
    }
    EXPECT_GE(doors, 2);    // the front door and the living room's
    EXPECT_EQ(portals, 1);  // living room to bathroom
    EXPECT_LT(glm::distance(e.findByPath("/Truck")->position(), truckBefore), 0.5f);  // parked
}

}  // namespace
}  // namespace binrun::test
