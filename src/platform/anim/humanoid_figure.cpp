/*
 * Builds a humanoid skeleton of named, unscaled objects with scaled mesh children when its
 * component awakes. Each joint is placed relative to its parent's, so the offsets add up down a
 * limb. The bone names must stay equal to kHumanBoneNames, because the animator finds the bones by
 * them.
 */
#include "platform/anim/humanoid_figure.h"

#include "platform/core/engine.h"
#include "platform/render/mesh_renderer.h"

namespace binrun {

namespace {

struct Builder {
    Engine& engine;
    const HumanoidLook& look;

    GameObject* bone(const char* name, GameObject* parent, glm::vec3 at) {
        GameObject* b = engine.createObject(name, parent);
        b->setLocalPosition(at);
        return b;
    }
    // A drawn part of a bone: a mesh of `size` centred at `at` in the bone's space.
    void part(GameObject* bone, const char* meshName, glm::vec3 at, glm::vec3 size, const MaterialHandle& m,
              const char* name = "Mesh") {
        GameObject* o = engine.createObject(name, bone);
        o->setLocalPosition(at);
        o->setLocalScale(size);
        auto* r = o->addComponent<MeshRenderer>();
        r->setMesh(meshName);
        // Without a material the renderer is left with whatever it starts with.
        if (m) r->setSharedMaterials({m});
    }
    // Only the upper arm takes x, since the joints below inherit it. Each box roughly spans joint
    // to joint: the upper one, 0.3 tall and centred at -0.14, runs from 0.01 above the shoulder to
    // the elbow at -0.29.
    void arm(GameObject* spine, const char* side, float x) {
        const std::string s(side);
        GameObject* upper = bone((s + "UpperArm").c_str(), spine, {x, 0.42f, 0.0f});
        part(upper, "box", {0, -0.14f, 0}, {0.1f, 0.3f, 0.11f}, look.shirt);
        GameObject* lower = bone((s + "LowerArm").c_str(), upper, {0, -0.29f, 0});
        part(lower, "box", {0, -0.13f, 0}, {0.08f, 0.27f, 0.08f}, look.skin);
        GameObject* hand = bone((s + "Hand").c_str(), lower, {0, -0.26f, 0});
        part(hand, "box", {0, -0.055f, 0.005f}, {0.075f, 0.11f, 0.05f}, look.skin);
    }
    // The ankle ends up at 0.95 - 0.05 - 0.42 - 0.4 = 0.08 above the root, and the shoe reaches
    // 0.09 below it, so the sole lies about level with the root's origin. Changing a leg length
    // means changing the hips' height too.
    void leg(GameObject* hips, const char* side, float x) {
        const std::string s(side);
        GameObject* upper = bone((s + "UpperLeg").c_str(), hips, {x, -0.05f, 0.0f});
        part(upper, "box", {0, -0.21f, 0}, {0.15f, 0.44f, 0.16f}, look.trousers);
        GameObject* lower = bone((s + "LowerLeg").c_str(), upper, {0, -0.42f, 0});
        part(lower, "box", {0, -0.2f, 0}, {0.12f, 0.42f, 0.13f}, look.trousers);
        GameObject* foot = bone((s + "Foot").c_str(), lower, {0, -0.4f, 0});
        part(foot, "box", {0, -0.045f, 0.05f}, {0.11f, 0.09f, 0.26f}, look.shoes);
    }
};

}  // namespace

void buildHumanoid(GameObject& root, const HumanoidLook& look) {
    // A second build would leave two bones of each name, of which the animator uses only the
    // first.
    if (root.findChild("Hips")) return;
    Builder b{root.engine(), look};
    GameObject* hips = b.bone("Hips", &root, {0, 0.95f, 0});
    b.part(hips, "box", {0, 0, 0}, {0.34f, 0.2f, 0.2f}, look.trousers);
    GameObject* spine = b.bone("Spine", hips, {0, 0.08f, 0});
    b.part(spine, "box", {0, 0.22f, 0}, {0.38f, 0.46f, 0.22f}, look.shirt);
    GameObject* head = b.bone("Head", spine, {0, 0.5f, 0});
    b.part(head, "box", {0, 0.03f, 0}, {0.1f, 0.08f, 0.1f}, look.skin, "Neck");
    b.part(head, "sphere", {0, 0.15f, 0}, {0.23f, 0.26f, 0.24f}, look.skin);
    b.part(head, "sphere", {0, 0.22f, -0.02f}, {0.24f, 0.16f, 0.24f}, look.hair, "Hair");
    b.part(head, "box", {0, 0.14f, 0.12f}, {0.04f, 0.05f, 0.04f}, look.skin, "Nose");
    // Arms hang from the spine and legs from the hips, so bending the spine carries the arms and
    // head while the legs stay put.
    b.arm(spine, "Left", -0.23f);
    b.arm(spine, "Right", 0.23f);
    b.leg(hips, "Left", -0.1f);
    b.leg(hips, "Right", 0.1f);
}

void HumanoidFigure::onAwake() {
    // The values are matched by position and share one type, so their order must follow
    // HumanoidLook's fields; a swap would still compile.
    buildHumanoid(gameObject(), HumanoidLook{skin, hair, shirt, trousers, shoes});
}

}  // namespace binrun
