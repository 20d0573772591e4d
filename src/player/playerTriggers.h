#pragma once
// playerTriggers: on the player character, turns what it touches into the game's events:
//   every touch logs "entered     " and the object's name;
//   "trigger" (a pick-up spot) shows the HUD's pick-up button, and leaving hides it;
//   "assignC" (a dialogue point) asks the task feedback for the next dialogue step (showDial(3));
//   "Weapon" (the vacuum tool lying in the world) starts the carried tool (`vacuumOBJ`: its animator
//   on, its sound looping), takes the tool out of the world and passes the level 7 s later;
//   "water" fails the level with the drowning 0.12 s later (once: the level controller ends a run once).
// The pick-up gesture: K held, or the input map's "PickUp" pressed in this physics step, starts it
// once the character's IK component (`GIK`, found on this object or below at the IK pass) is known:
// the button hides, "G_pick" goes to the IK component's object (no receiver required), and further
// presses are ignored for a little over 4 s of fixed steps. The IK pass is handed on to `GIK`.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "player/GenericIks.h"

class playerTriggers : public binrun::Component {
  public:
    static constexpr float kGestureSeconds = 4.0f;

    binrun::ObjectRef pickButton;
    binrun::ObjectRef vacuumOBJ;
    binrun::Ref<GenericIks> GIK;
    bool tran = false;
    float time = 0.0f;

    void onTriggerEnter(const binrun::Contact& contact) override;
    void onTriggerExit(const binrun::Contact& contact) override;
    void onFixedUpdate() override;
    void onAnimatorIK(int layer) override;
    void drowned();

    static void reflect(binrun::Reflect<playerTriggers>& r);
};
