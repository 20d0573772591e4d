#pragma once
// lookAtScript: keeps its object turned towards `target` every frame (forward axis at the target's
// world position, world up as up). The arrow's pointer uses it to follow whichever zone it is aimed at.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class lookAtScript : public binrun::Component {
  public:
    binrun::ObjectRef target;  // optional: with none the object keeps its rotation

    void onUpdate() override;

    static void reflect(binrun::Reflect<lookAtScript>& r) { r.field("target", &lookAtScript::target); }
};
