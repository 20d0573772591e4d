/*
 * Shares one pool of mask templates, the children of this object, through static fields, so
 * getAMask needs no instance. onAwake must have run first; a later mask_placement replaces the
 * pool.
 */
#include "effects/mask_placement.h"

#include "platform/core/engine.h"

void mask_placement::onAwake() {
    listMasks = gameObject().ref();
    count = static_cast<int>(gameObject().childCount());
}

binrun::GameObject* mask_placement::getAMask() {
    binrun::GameObject* pool = listMasks.get();
    if (!pool || count < 1 || pool->childCount() == 0) {
        binrun::gameLog("mask_placement: no mask templates to copy");
        return nullptr;
    }
    // count dates from creation: with five children then and three now, a k of 4 finds none and
    // the last, index 2, is copied.
    const int k = binrun::engine().random().range(0, count);
    binrun::GameObject* original = pool->child(static_cast<size_t>(k));
    if (!original) original = pool->child(pool->childCount() - 1);  // children removed since creation
    return binrun::engine().instantiate(*original, nullptr);
}

void mask_placement::reflect(binrun::Reflect<mask_placement>& r) {
    r.staticField("listMasks", &mask_placement::listMasks);
    r.staticField("count", &mask_placement::count);
}
