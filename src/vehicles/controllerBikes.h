#pragma once
// controllerBikes: the bike pursuit of levels 3-6 and 9-20, one per scene (the last created is
// `instance`). Its object's children 0 and 1 are the two bikes, inactive until the level starts.
//
// At start, up to level 8 one bike rides path `level - 1` of `parentWayps` (the HUD shows 0/1);
// from level 9 two bikes ride one path drawn from 0-3 and one from 4-7 (0/2). Each gets the
// level's speed and health from `lDesigner`. Every fall counts; the last one passes the level
// 1.5 s later. While bikes ride, the truck's arrow (`lookScr`) points at the nearest one still up.
//
// A level it cannot play (no level data for it, too few paths, no bike object) is logged once
// with the object and the field, never activates a bike, and fails the level with a message on
// the fail panel once the player has started it, so a run never waits for bikes that never come.

#include <string>
#include <vector>

#include "garbage_run/lookAtScript.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"
#include "vehicles/levelDesignBikes.h"

class controllerBikes : public binrun::Component {
  public:
    static constexpr int kPaths = 8;

    static inline binrun::Ref<controllerBikes> instance;

    binrun::ObjectRef parentWayps;  // child k is path k
    binrun::Ref<levelDesignBikes> lDesigner;
    binrun::Ref<binrun::Text> veh;  // "downed/total"
    std::vector<binrun::ObjectRef> activeBikes;
    binrun::ObjectRef Player;
    binrun::Ref<lookAtScript> lookScr;
    float dist = 10000;

  private:
    int levelNumber = 0;
    int enemyCount = 0;
    bool startB = false;
    std::string cannotPlay;  // why this level has no bikes, or ""

  public:
    void enemyDown();
    void ui_veh(int i, int j);

    int level() const { return levelNumber; }
    int downed() const { return enemyCount; }
    int bikesInLevel() const { return levelNumber <= 8 ? 1 : 2; }
    const std::string& unplayable() const { return cannotPlay; }

    // What keeps `level` from being played with this controller as the scene authored it, one line
    // each ("" when nothing); --check-scenes and the start both ask.
    std::vector<std::string> problemsFor(int level) const;
    // The scene check's question: the pursuit of the level whose group holds this controller.
    std::vector<std::string> levelProblems(int level, const binrun::GameObject& levelObjects) const override;

    void onAwake() override;
    void onStart() override;
    void onUpdate() override;
    static void reflect(binrun::Reflect<controllerBikes>& r);

  private:
    void setLevel();
    void rideBike(size_t child, int pathIndex);
    void aimAtNearest();
    binrun::Sequence reportUnplayable();
};
