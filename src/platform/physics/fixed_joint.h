#pragma once
// FixedJoint: holds its object's body to `connectedBody` (or the world) as they stand.

#include "platform/core/reflection.h"
#include "platform/physics/joint.h"

namespace binrun {

class FixedJoint : public Joint {
  public:
    static void reflect(Reflect<FixedJoint>& r);

  protected:
    JointId make(PhysicsWorld& world, BodyId a, BodyId b) override;
};

}  // namespace binrun
