#pragma once
// Camera: the view the game is drawn from. The one on the active object tagged "MainCamera" draws,
// from its object's position, looking along its forward axis.

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/camera_view.h"

namespace binrun {

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    // Where and how this camera looks now.
    CameraView view() const;
    // The camera on the active object tagged "MainCamera" (the first such object); none when absent.
    static Camera* main();

    static void reflect(Reflect<Camera>& r) {
        r.field("fieldOfView", &Camera::fieldOfView);
        r.field("nearClip", &Camera::nearClip);
        r.field("farClip", &Camera::farClip);
    }
};

}  // namespace binrun
