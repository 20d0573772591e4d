#pragma once
// lookAtTargetZ: turns its object towards `target` every physics step.
//   def  faces the target at once (world up kept up);
//   t1   closes `speed` per cent of the remaining turn each step: a pivot child created at start
//        faces the target and the object's rotation moves that far towards the pivot's (0 never
//        turns, 100 snaps); changing to t1 after start leaves it without its pivot;
//   t2   does nothing.
// `target` is required in def and t1.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class lookAtTargetZ : public binrun::Component {
  public:
    enum class t { def = 0, t1 = 1, t2 = 2 };

    t type = t::def;
    float speed = 0.0f;  // per cent of the remaining turn per physics step (t1)
    binrun::ObjectRef target;
    binrun::ObjectRef xcv;  // t1's pivot

    void onStart() override;
    void onFixedUpdate() override;

    static void reflect(binrun::Reflect<lookAtTargetZ>& r);
};
