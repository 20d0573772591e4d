/*
 * Drives the vehicle camera after the frame's other updates: input may first change the view, then
 * the camera glides to a view point or runs the chase view. `Switch` selects between them, with 0
 * for the chase and n for entry n - 1 of `cameraSwitchView`. Those entries are filled from the
 * target at start and again when a new target is set, so the target must be assigned before
 * `fillViews` runs.
 */
#include "vehicles/VehicleCamera.h"

#include "platform/core/engine.h"
#include "platform/core/smooth_follow.h"
#include "platform/physics/layer_mask_codec.h"
#include "platform/physics/line_of_sight.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

using namespace binrun;

void VehicleCamera::onAwake() {
    vehicleNo = engine().store().get("VehicleNo");
}

void VehicleCamera::onStart() {
    // Read again because the stored number may have changed between awake and start.
    vehicleNo = engine().store().get("VehicleNo");
    fillViews();
}

void VehicleCamera::fillViews() {
    // The view points are the children of the target's second child; too few of them stop here.
    for (std::size_t i = 0; i < cameraSwitchView.size(); ++i) {
        ObjectRef holder(target->child(1));
        cameraSwitchView[i] = ObjectRef(holder->child(i));
        if (!cameraSwitchView[i])
            throw MissingReference("view point " + std::to_string(i) + " of " + holder->path());
    }
}

void VehicleCamera::setRotationSmooth() {
    // The faster turn applies only when both the stored vehicle is 0 and view 2 is showing; any
    // other pair gives 1.4.
    rotationSmooth = vehicleNo == 0 && Switch == 2 ? 3.0f : 1.4f;
}

void VehicleCamera::CameraSwitch() {
    Switch += 1;
    // There is one more view than there are points: with three points the order is 0, 1, 2, 3 and
    // back to 0.
    if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
    setRotationSmooth();
}

void VehicleCamera::CameraSwitch(int swi) {
    if (swi < 0 || swi > static_cast<int>(cameraSwitchView.size())) {
        gameLog("VehicleCamera: no view " + std::to_string(swi) + " (0 to " +
                std::to_string(cameraSwitchView.size()) + "); showing the chase view");
        swi = 0;
    }
    Switch = swi;
    setRotationSmooth();
}

void VehicleCamera::SetTarget() {
    vehicleNo = engine().store().get("VehicleNo");
}

void VehicleCamera::SetTarget(GameObject* newTarget) {
    SetTarget();
    if (!newTarget) return;
    // Must come before `fillViews`, which reads the points from `target`.
    target = ObjectRef(newTarget);
    if (vehicleNo != 0)
        if (auto* body = newTarget->getComponent<Rigidbody>()) body->setIsKinematic(false);
    fillViews();
}

float VehicleCamera::AdjustLineOfSight(glm::vec3 pivot, glm::vec3 direction) const {
    return lineOfSightDistance(pivot, direction, distance, lineOfSightMask);
}

void VehicleCamera::onLateUpdate() {
    const Input& input = engine().input();
    // Through the player's bindings (R and C, the pad's Y, or whatever input.json remaps them to).
    if (input.map().pressed(input, "Reload")) engine().scenes().loadScene(engine().scenes().activeIndex());
    if (input.map().pressed(input, "CameraSwitch")) {
        Switch += 1;
        if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
    }
    // Input is handled above this test, so reloading and switching work even when the frame is not
    // shown.
    if (!engine().shown()) return;  // nobody looks through it
    if (Switch != 0) {
        GameObject& camera = gameObject();
        const ObjectRef& view = cameraSwitchView.at(static_cast<std::size_t>(Switch - 1));
        const float dt = engine().time().deltaTime;
        // At a frame time of 0.02 s the camera moves at most 0.104 units.
        camera.setPosition(moveTowards(camera.position(), view->position(), kGlideSpeed * dt));
        camera.setRotation(lerpRotation(camera.rotation(), view->rotation(), rotationSmooth * dt));
        return;
    }
    chaseView();
}

void VehicleCamera::chaseView() {
    GameObject& camera = gameObject();
    const float dt = engine().time().deltaTime;
    // `yVelocity` carries the turning speed from one frame to the next; the smoothing needs it to
    // continue without a jerk.
    const float heading =
        smoothDampAngle(camera.eulerAngles().y, target->eulerAngles().y + yRotation, yVelocity, smooth, dt);
    // The rotation is set before `forward` is read, since the camera's place behind the pivot
    // follows from it.
    camera.setEulerAngles({Angle, heading, 0.0f});
    const glm::vec3 direction = -camera.forward();
    const glm::vec3 pivot = target->position() + glm::vec3(0.0f, height, 0.0f);
    // Only the heading is smoothed; the position is worked out afresh from the target each frame,
    // so the camera does not lag behind in distance.
    camera.setPosition(pivot + direction * AdjustLineOfSight(pivot, direction));
}

void VehicleCamera::reflect(Reflect<VehicleCamera>& r) {
    r.field("target", &VehicleCamera::target);
    r.field("smooth", &VehicleCamera::smooth);
    r.field("rotationSmooth", &VehicleCamera::rotationSmooth);
    r.field("distance", &VehicleCamera::distance);
    r.field("height", &VehicleCamera::height);
    r.field("Angle", &VehicleCamera::Angle);
    r.field("yRotation", &VehicleCamera::yRotation);
    r.field("cameraSwitchView", &VehicleCamera::cameraSwitchView);
    r.field("lineOfSightMask", &VehicleCamera::lineOfSightMask);
    // The casts pick one overload each, as the bare name would be ambiguous.
    r.op("CameraSwitch", static_cast<void (VehicleCamera::*)()>(&VehicleCamera::CameraSwitch));
    r.op("CameraSwitch", static_cast<void (VehicleCamera::*)(int)>(&VehicleCamera::CameraSwitch));
    r.op("SetTarget", static_cast<void (VehicleCamera::*)()>(&VehicleCamera::SetTarget));
    r.op("SetTarget", static_cast<void (VehicleCamera::*)(GameObject*)>(&VehicleCamera::SetTarget));
}
