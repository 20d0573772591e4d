#pragma once
// The garbage truck on flat ground, as a scene: 8 t, 8 x 2.5 x 3.2 m, with wheel visuals.

#include <string>

namespace binrun::test {

inline std::string truckScene(float torque = 5500.0f, float topSpeed = 70.0f, const std::string& extra = "") {
    return R"({"objects": [
  {"name": "Ground", "layer": 12, "position": [0, -1, 0],
   "components": [{"type": "BoxCollider", "size": [6000, 2, 6000]}]},
  {"name": "Truck", "layer": 8, "position": [0, 1.25, 0],
   "components": [{"type": "Rigidbody", "mass": 8000}, {"type": "BoxCollider", "center": [0, 1, 0], "size": [2.5, 3.2, 8]},
                  {"type": "VehicleController", "engineTorque": )" +
           std::to_string(torque) + R"(, "maxSpeed": )" + std::to_string(topSpeed) + R"(}],
   "children": [{"name": "WheelFR"}, {"name": "Body"}, {"name": "WheelRL"}]})" +
           extra + R"(
]})";
}

}  // namespace binrun::test
