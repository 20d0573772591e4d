#pragma once
// VehicleCamera: the gameplay camera that follows the player's vehicle.
//
// Chase view (view 0): behind and above the target at pitch `Angle`, turning smoothly after the
// target's heading (plus `yRotation`), `distance` from a pivot `height` above the target, pulled in
// to the first collider on `lineOfSightMask` between the pivot and the camera. View points (views 1..n):
// the children of the target's child 1, glided to at 5.2 units a second and turned to at
// `rotationSmooth` per second. The Reload action (R) reloads the scene, CameraSwitch
// (C, the pad's Y) steps to the next view; CameraSwitch() and
// CameraSwitch(int) change the view from the scene's controls. It runs after every frame.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"
#include "platform/physics/layer_mask.h"

class VehicleCamera : public binrun::Component {
  public:
    static constexpr float kGlideSpeed = 5.2f;  // units per second towards a view point

    binrun::ObjectRef target;
    float smooth = 0.3f;
    float rotationSmooth = 1.4f;
    float distance = 5.0f;
    float height = 1.0f;
    float Angle = 20.0f;
    float yRotation = 0.0f;
    std::vector<binrun::ObjectRef> cameraSwitchView;
    binrun::LayerMask lineOfSightMask;

    void onAwake() override;
    void onStart() override;
    void onLateUpdate() override;

    void CameraSwitch();
    /// Jumps to view `swi`; a view that does not exist is taken as the chase view (and logged).
    void CameraSwitch(int swi);
    /// Reads the stored vehicle number again; the camera keeps its target.
    void SetTarget();
    /// Follows `newTarget` from now on (none: keeps the current one). With a stored vehicle number
    /// other than 0 the new target's Rigidbody is released (no longer kinematic); the view points
    /// are taken from it as at start.
    void SetTarget(binrun::GameObject* newTarget);

    int view() const { return Switch; }
    float headingVelocity() const { return yVelocity; }
    int storedVehicleNo() const { return vehicleNo; }

    static void reflect(binrun::Reflect<VehicleCamera>& r);

  private:
    float AdjustLineOfSight(glm::vec3 pivot, glm::vec3 direction) const;
    void setRotationSmooth();
    void fillViews();
    void chaseView();

    float yVelocity = 0.0f;
    int Switch = 0;
    int vehicleNo = 0;
};
