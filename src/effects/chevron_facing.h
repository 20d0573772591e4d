#pragma once
// ChevronFacing: turns the arrow's chevron (a child of the pointer that aims at the zone) so that it
// shows the camera its face wherever it points. It keeps the pointer's heading over the ground, and
// its face leans from upright towards the camera: by `lean` (0 lies flat, 1 halfway between straight
// up and the camera). The chase camera looks from behind and only a little above, so a flat arrow
// would show it an edge, and an arrow pointing across the view its side. Only drawn: nothing else reads
// the chevron's turn, and headless runs leave it.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class ChevronFacing : public binrun::Component {
  public:
    float lean = 1.0f;

    void onLateUpdate() override;

    static void reflect(binrun::Reflect<ChevronFacing>& r) { r.field("lean", &ChevronFacing::lean); }
};
