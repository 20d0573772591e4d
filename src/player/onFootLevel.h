#pragma once
// onFootLevel: sets up a level played on foot (levels 7 and 8), from inside the level's own group,
// which the level controller switches on at creation. At creation it makes `player` the level
// controller's current player, parks the truck at `parking` with its controls off and its "Player"
// tag taken away (the walking character is the "Player" now), hands the main camera from the chase
// camera to the walking camera, removes the driving controls and the garbage run's HUD (`removed`)
// and shows what walking needs (`shown`).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

class onFootLevel : public binrun::Component {
  public:
    binrun::ObjectRef player;
    binrun::ObjectRef truck;
    binrun::ObjectRef parking;
    binrun::ObjectRef mainCamera;
    std::vector<binrun::ObjectRef> removed;
    std::vector<binrun::ObjectRef> shown;

    void onAwake() override;

    static void reflect(binrun::Reflect<onFootLevel>& r);
};
