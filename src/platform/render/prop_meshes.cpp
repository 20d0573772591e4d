#include "platform/render/prop_meshes.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_builders.h"

namespace binrun {
namespace {

glm::mat4 at(glm::vec3 p) {
    return glm::translate(glm::mat4(1.0f), p);
}

// One part of a wheel (tyre, rim or hub): a cylinder built upright (axis +Y) and laid on its side, so
// the axle runs along X.
Mesh wheelPart(float radius, float width, int sides) {
    const glm::mat4 side = glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 0, 1));
    Mesh part;
    appendMesh(part, makeCylinder(radius, width, sides), side);
    return part;
}

}  // namespace

// The garbage truck, 8 x 2.5 x 3.2 m, +Z forward, standing on the origin. Submeshes: paint, dark trim,
// glass, tyres, white stripe.
Mesh makeTruck() {
    Mesh paint, trim, glass, tyres, white;
    appendMesh(paint, makeBox({2.4f, 2.0f, 2.0f}), at({0, 2.05f, 2.95f}));     // cab
    appendMesh(paint, makeBox({2.5f, 2.3f, 5.0f}), at({0, 2.05f, -0.6f}));     // body
    appendMesh(paint, makeBox({2.3f, 0.35f, 1.4f}), at({0, 3.2f, -0.6f}));     // body roof ridge
    appendMesh(trim, makeBox({2.2f, 0.5f, 7.7f}), at({0, 0.8f, 0.0f}));        // chassis
    appendMesh(paint, makeBox({2.35f, 2.2f, 0.9f}), at({0, 1.95f, -3.55f}));   // compactor
    appendMesh(trim, makeBox({1.9f, 0.9f, 0.1f}), at({0, 1.6f, -4.02f}));      // compactor mouth
    appendMesh(trim, makeBox({2.45f, 0.3f, 0.25f}), at({0, 0.95f, 3.95f}));    // bumper
    appendMesh(glass, makeBox({2.1f, 0.75f, 0.06f}), at({0, 2.45f, 3.95f}));   // windscreen
    appendMesh(glass, makeBox({2.44f, 0.65f, 1.1f}), at({0, 2.45f, 3.15f}));   // side windows
    appendMesh(white, makeBox({2.54f, 0.28f, 5.04f}), at({0, 1.55f, -0.6f}));  // stripe
    const Mesh wheel = transformed(makeCylinder(0.5f, 0.42f, 12),
                                   glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 0, 1)));
    for (float z : {2.8f, -1.5f, -2.65f})
        for (float x : {-1.08f, 1.08f}) appendMesh(tyres, wheel, at({x, 0.5f, z}));
    return combineSubmeshes({paint, trim, glass, tyres, white});
}

// A wheelie bin, 1.2 m tall: dark green body, yellow lid.
Mesh makeBin() {
    Mesh body, lid;
    appendMesh(body, makeBox({0.7f, 1.0f, 0.8f}), at({0, 0.58f, 0}));
    appendMesh(body,
               transformed(makeCylinder(0.08f, 0.8f, 6),
                           glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 0, 1))),
               at({0, 0.08f, -0.3f}));
    appendMesh(lid, makeBox({0.78f, 0.12f, 0.9f}), at({0, 1.14f, 0.02f}));
    return combineSubmeshes({body, lid});
}

// In both wheels the rim's disc stands a little proud of the tyre on both sides and the hub proud of
// the rim, so the wheel is seen to turn.
Mesh makeWheel() {
    return combineSubmeshes(
        {wheelPart(0.5f, 0.3f, 16), wheelPart(0.1f, 0.38f, 8), wheelPart(0.34f, 0.33f, 16)});
}

Mesh makeTruckWheel() {
    return combineSubmeshes(
        {wheelPart(0.5f, 0.4f, 12), wheelPart(0.31f, 0.44f, 10), wheelPart(0.11f, 0.52f, 6)});
}

Mesh makeTree() {
    Mesh trunk, crown;
    appendMesh(trunk, makeCylinder(0.16f, 2.2f, 6), at({0, 1.1f, 0}));
    appendMesh(crown, makeSphere(1.5f, 4, 7), at({0, 3.1f, 0}));
    appendMesh(crown, makeSphere(1.0f, 3, 6), at({0.5f, 4.1f, 0.2f}));
    return combineSubmeshes({trunk, crown});
}

}  // namespace binrun
