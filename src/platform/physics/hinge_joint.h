#pragma once
// HingeJoint: lets its object's body turn about `axis` through `anchor` (both in the object's local
// space) against `connectedBody` or the world; with `useLimits`, between `minAngle` and `maxAngle`
// degrees from where it stood when the joint was made.

#include <glm/vec3.hpp>

#include "platform/core/reflection.h"
#include "platform/physics/joint.h"

namespace binrun {

class HingeJoint : public Joint {
  public:
    glm::vec3 anchor{0.0f};
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    bool useLimits = false;
    float minAngle = -90.0f;
    float maxAngle = 90.0f;

    static void reflect(Reflect<HingeJoint>& r);

  protected:
    JointId make(PhysicsWorld& world, BodyId a, BodyId b) override;
};

}  // namespace binrun
