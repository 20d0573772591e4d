/*
 * Copies the authored fields into one tween request and hands it to the Tweener, which carries out
 * the change. The mode only picks which Tweener call receives the request.
 */
#include "effects/glimoGeneric.h"

using namespace binrun;

namespace {
// Indexed by the enum's value, so the order must match select.
const char* const kModeNames[] = {"move", "rotate", "scale"};
}

json Codec<glimoGeneric::select>::save(glimoGeneric::select v) {
    return kModeNames[static_cast<int>(v)];
}

std::string Codec<glimoGeneric::select>::load(const json& v, glimoGeneric::select& out, LoadContext&) {
    // Accepts a name or its number: "scale" and 2 both give scale, while "Scale" and 3 fall
    // through to the error and leave out untouched.
    for (int i = 0; i < 3; ++i)
        if ((v.is_string() && v.get<std::string>() == kModeNames[i]) ||
            (v.is_number_integer() && v.get<int>() == i)) {
            out = static_cast<glimoGeneric::select>(i);
            return "";
        }
    return "expected a mode (\"move\", \"rotate\" or \"scale\"), got " + v.dump();
}

void glimoGeneric::onStart() {
    TweenRequest request;
    // The mode decides what rot means: {0, 0, 80} is a turn of 80 degrees about z for rotate, but
    // for scale it would shrink x and y to nothing.
    request.target = rot;
    request.time = time;
    request.delay = delay;
    request.isLocal = isLocal;
    request.ease = easeT;
    request.loop = loopT;
    switch (mode) {
        case select::move:
            Tweener::moveTo(gameObject(), request);
            break;
        case select::rotate:
            Tweener::rotateTo(gameObject(), request);
            break;
        case select::scale:
            Tweener::scaleTo(gameObject(), request);
            break;
    }
}

void glimoGeneric::reflect(Reflect<glimoGeneric>& r) {
    r.field("mode", &glimoGeneric::mode);
    r.field("rot", &glimoGeneric::rot);
    r.field("time", &glimoGeneric::time);
    r.field("delay", &glimoGeneric::delay);
    r.field("easeT", &glimoGeneric::easeT);
    r.field("loopT", &glimoGeneric::loopT);
    r.field("isLocal", &glimoGeneric::isLocal);
}
