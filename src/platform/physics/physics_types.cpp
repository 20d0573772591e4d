/*
 * Adds the rigid body, four collider and two joint component types to the registry the caller
 * passes in, each under a string spelled like its class.
 */
#include "platform/physics/physics_types.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace binrun {

// The list is written by hand: this call covers a new collider or joint type only once it has a
// line here and its header above.
void registerPhysicsTypes(Registry& r) {
    r.add<Rigidbody>("Rigidbody");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<FixedJoint>("FixedJoint");
    r.add<HingeJoint>("HingeJoint");
}

}  // namespace binrun
