/*
 * Turns the object a little each frame while a repeating timer flips the sign of the speed.
 */
#include "effects/rotate_script.h"

void rotate_script::onStart() {
    // The first flip comes after one full interval, not at once. The interval is read only here,
    // whereas speed is read every frame.
    invokeRepeating("changeR", rotationChange, rotationChange);
}

void rotate_script::onUpdate() {
    gameObject().rotate({0.0f, speed, 0.0f});
}

void rotate_script::changeR() {
    speed = -speed;
}

void rotate_script::reflect(binrun::Reflect<rotate_script>& r) {
    r.field("speed", &rotate_script::speed);
    r.field("rotationChange", &rotate_script::rotationChange);
    r.op("changeR", &rotate_script::changeR);
}
