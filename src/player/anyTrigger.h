#pragma once
// anyTrigger: a zone that runs its scene-authored list of calls each time an object tagged "Player"
// enters it; other objects and leaving change nothing.

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/event_list.h"

class anyTrigger : public binrun::Component {
  public:
    binrun::EventList trigFunction;

    void onTriggerEnter(const binrun::Contact& contact) override;

    static void reflect(binrun::Reflect<anyTrigger>& r) {
        r.field("trigFunction", &anyTrigger::trigFunction);
    }
};
