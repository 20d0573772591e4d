#include "platform/anim/animator.h"

namespace binrun {

namespace {
GameObject* findDescendant(const GameObject& root, const std::string& name) {
    for (GameObject* c : root.children()) {
        if (c->name == name) return c;
        if (GameObject* deeper = findDescendant(*c, name)) return deeper;
    }
    return nullptr;
}
}  // namespace

GameObject* Animator::headBone() const {
    return headBoneName.empty() ? nullptr : findDescendant(gameObject(), headBoneName);
}

void registerAnimTypes(Registry& r) {
    r.add<Animator>("Animator");
}

}  // namespace binrun
