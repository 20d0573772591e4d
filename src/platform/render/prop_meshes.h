#pragma once
// The game's ready-made props, built from the shape builders: the garbage truck, a wheelie bin and a
// street tree. Each stands on the origin (its lowest point at y = 0), +Z forward; each submesh takes
// one material of its renderer, in the order given below.

#include "platform/render/mesh.h"

namespace binrun {

// About 8 x 2.5 x 3.2 m. Submeshes: 0 paint, 1 dark trim, 2 glass, 3 tyres, 4 white stripe.
Mesh makeTruck();
// 1.2 m tall. Submeshes: 0 body, 1 lid.
Mesh makeBin();
// About 5 m tall. Submeshes: 0 trunk, 1 crown.
Mesh makeTree();

// A bike's wheel of unit diameter, centred on its axle along X: submesh 0 the tyre, 1 the hub, 2 the rim and
// spokes (the part that takes a bike's paint).
Mesh makeWheel();
// The truck's wheel of unit diameter and 0.4 wide, centred on its axle along X: submesh 0 the tyre, 1 the
// rim, 2 the hub. Low-poly: the truck draws six.
Mesh makeTruckWheel();

}  // namespace binrun
