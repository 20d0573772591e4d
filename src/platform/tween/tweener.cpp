/*
 * Keeps an object's running tweens in its Tweener component and writes their current value to the
 * transform at each update. A request passes through add(), which replaces the tween of the same
 * kind; onUpdate() then calls advance(), which waits out the delay, calls begin() once to take the
 * start, and hands the eased share to apply(). A finished tween is erased, while the component
 * stays on the object. begin() and apply() must use the same space, or the start would not fit the
 * values written.
 */
#include "platform/tween/tweener.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace binrun {

json Codec<LoopType>::save(LoopType v) {
    switch (v) {
        case LoopType::loop:
            return "loop";
        case LoopType::pingPong:
            return "pingPong";
        case LoopType::none:
            break;
    }
    // Any value other than loop and pingPong is saved as "none".
    return "none";
}

std::string Codec<LoopType>::load(const json& v, LoopType& out, LoadContext&) {
    // The position of a name is its LoopType value, so the order must follow the enum. On failure
    // `out` is left as it was.
    static const char* names[] = {"none", "loop", "pingPong"};
    for (int i = 0; i < 3; ++i)
        if ((v.is_string() && v.get<std::string>() == names[i]) ||
            (v.is_number_integer() && v.get<int>() == i)) {
            out = static_cast<LoopType>(i);
            return "";
        }
    return "expected a loop type (\"none\", \"loop\" or \"pingPong\"), got " + v.dump();
}

namespace {

// The difference from `from` to `to` in degrees, the short way round: in (-180, 180].
float shortTurn(float from, float to) {
    // fmod keeps the sign of the difference, so d lies between -360 and 360 and one correction is
    // enough. From 350 to 10 the difference is -340, which becomes +20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

}  // namespace

void Tweener::moveTo(GameObject& object, const TweenRequest& request) {
    add(object, TweenKind::move, request);
}
void Tweener::rotateTo(GameObject& object, const TweenRequest& request) {
    add(object, TweenKind::rotate, request);
}
void Tweener::scaleTo(GameObject& object, const TweenRequest& request) {
    add(object, TweenKind::scale, request);
}

void Tweener::pause(GameObject& object) {
    // An object without a Tweener is left alone; none is added just to pause it. Only tweens
    // already present are marked, so a later request runs at once.
    if (auto* t = object.getComponent<Tweener>()) t->pauseAll();
}
void Tweener::resume(GameObject& object) {
    if (auto* t = object.getComponent<Tweener>()) t->resumeAll();
}
void Tweener::stop(GameObject& object) {
    if (auto* t = object.getComponent<Tweener>()) t->stopAll();
}
int Tweener::count(const GameObject& object) {
    auto* t = object.getComponent<Tweener>();
    return t ? t->tweenCount() : 0;
}

void Tweener::pauseAll() {
    for (Tween& t : tweens_) t.paused = true;
}
void Tweener::resumeAll() {
    for (Tween& t : tweens_) t.paused = false;
}
bool Tweener::paused() const {
    // all_of is true for an empty list, hence the separate check.
    return !tweens_.empty() &&
           std::all_of(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.paused; });
}

void Tweener::add(GameObject& object, TweenKind kind, const TweenRequest& request) {
    auto* tweener = object.getComponent<Tweener>();
    if (!tweener) tweener = object.addComponent<Tweener>();
    auto& list = tweener->tweens_;
    // The old tween goes without a last apply(), so the object stays where it was and the new one
    // starts from there.
    list.erase(std::remove_if(list.begin(), list.end(), [kind](const Tween& t) { return t.kind == kind; }),
               list.end());
    Tween t;
    t.kind = kind;
    t.request = request;
    // Negative times and delays count as 0.
    t.request.time = std::max(0.0f, request.time);
    t.request.delay = std::max(0.0f, request.delay);
    list.push_back(t);
}

void Tweener::onUpdate() {
    const double dt = engine().time().deltaTime;
    // The index moves on only when the tween stays, because erasing shifts the next one into its
    // place. A paused tween skips advance(), so its delay stands still too.
    for (size_t i = 0; i < tweens_.size();) {
        if (tweens_[i].paused || advance(tweens_[i], dt))
            ++i;
        else
            tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool Tweener::advance(Tween& t, double dt) const {
    t.elapsed += dt;
    const TweenRequest& r = t.request;
    if (t.elapsed < r.delay) return true;
    // Comes before the finish check below, so a tween that starts and ends within one frame still
    // has its start and end set for apply().
    if (!t.begun) begin(t);
    const double run = t.elapsed - r.delay;
    // A tween of no length is over at once, whatever its loop: there is nothing to repeat.
    if (r.time <= 0.0f || (r.loop == LoopType::none && run >= r.time)) {
        // This lands on the target, except for punch, whose curve ends at 0 and so returns the
        // object to its start.
        apply(t, ease(r.ease, 1.0f));
        return false;
    }
    double share = 0;
    switch (r.loop) {
        case LoopType::none:
            share = run / r.time;
            break;
        case LoopType::loop:
            // With time = 2 and run = 5, the remainder is 1 and the share 0.5. The check above has
            // already ruled out a time of 0.
            share = std::fmod(run, static_cast<double>(r.time)) / r.time;
            break;
        case LoopType::pingPong: {
            const double phase = std::fmod(run, 2.0 * r.time) / r.time;  // 0..2: out, then back
            // With time = 1 and run = 1.25, the phase is 1.25 and the share 0.75, on the way back.
            share = phase <= 1.0 ? phase : 2.0 - phase;
            break;
        }
    }
    apply(t, ease(r.ease, static_cast<float>(share)));
    return true;
}

void Tweener::begin(Tween& t) const {
    GameObject& o = gameObject();
    const bool local = t.request.isLocal;
    t.begun = true;
    t.end = t.request.target;
    switch (t.kind) {
        case TweenKind::move:
            t.start = local ? o.localPosition() : o.position();
            break;
        case TweenKind::scale:
            t.start = o.localScale();
            break;
        case TweenKind::rotate:
            t.start = local ? o.localEulerAngles() : o.eulerAngles();
            // The end may lie outside 0..360: from 350 to a target of 10 it is 370, so blending
            // passes through 360 instead of turning back through 180.
            for (int a = 0; a < 3; ++a) t.end[a] = t.start[a] + shortTurn(t.start[a], t.request.target[a]);
            break;
    }
}

void Tweener::apply(const Tween& t, float eased) const {
    // `eased` may lie outside 0..1 for curves that overshoot, and the blend then carries the value
    // beyond start or end.
    GameObject& o = gameObject();
    // start * (1 - e) + end * e lands exactly on each end at e = 0 and e = 1.
    const glm::vec3 value = t.start * (1.0f - eased) + t.end * eased;
    const bool local = t.request.isLocal;
    switch (t.kind) {
        case TweenKind::move:
            if (local)
                o.setLocalPosition(value);
            else
                o.setPosition(value);
            break;
        case TweenKind::rotate:
            if (local)
                o.setLocalEulerAngles(value);
            else
                o.setEulerAngles(value);
            break;
        case TweenKind::scale:
            o.setLocalScale(value);
            break;
    }
}

void Tweener::reflect(Reflect<Tweener>& r) {
    r.op("pauseAll", &Tweener::pauseAll);
    r.op("resumeAll", &Tweener::resumeAll);
    r.op("stopAll", &Tweener::stopAll);
    r.op("tweenCount", &Tweener::tweenCount);
}

}  // namespace binrun
