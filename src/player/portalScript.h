#pragma once
// portalScript: the scene's register of portal pairs. listSecond[i] is the partner of listFirst[i];
// each end is an object with a trigger volume whose forward axis points where arrivals are placed.
//
// One per scene: the first register becomes `instance`; a later one destroys its own object.
// A listSecond shorter than listFirst is an authoring fault: the scene still loads, one log line
// names the object and the field, and the ends of listFirst past it have no partner.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

class portalScript : public binrun::Component {
  public:
    static inline binrun::Ref<portalScript> instance;
    std::vector<binrun::ObjectRef> listFirst;
    std::vector<binrun::ObjectRef> listSecond;

    // The partner of the end `first`, or null when it is not registered (lowest index first; within
    // an index the first list is tested first).
    binrun::GameObject* findAnother(const binrun::GameObject* first) const;

    void onAwake() override;
    std::string sceneProblem() const override;
    static void reflect(binrun::Reflect<portalScript>& r);
};
