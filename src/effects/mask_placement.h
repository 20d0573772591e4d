#pragma once
// mask_placement: the pool of enemy masks. Its object's direct children are the mask templates; at
// creation the pool stores itself and counts them (a later pool replaces an earlier one).

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class mask_placement : public binrun::Component {
  public:
    static inline binrun::ObjectRef listMasks;
    static inline int count = 0;

    void onAwake() override;

    // A new copy (children and components included) of a random template, with no parent. Null, with
    // one log line, when there is no pool or it has no templates.
    static binrun::GameObject* getAMask();
    static void reflect(binrun::Reflect<mask_placement>& r);
};
