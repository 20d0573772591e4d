#pragma once
// The tween engine: moves, turns or scales an object to a target over a duration, in game time.
//
//   TweenRequest r;  r.target = {0, 180, 0};  r.time = 1;  r.loop = LoopType::pingPong;
//   Tweener::rotateTo(bike, r);          // half a turn and back, without end
//   Tweener::pause(bike);  Tweener::resume(bike);
//
// A request waits `delay` seconds, then takes the object's pose of that moment as its start and eases
// towards `target` along `ease` in `time` seconds. `loop` none plays once and ends on the target, loop
// starts again from the start, ping-pong goes back to the start along the same curve and forth again.
// `isLocal` reads and writes the move or rotation in the parent's space instead of the world's; scale is
// always the local scale. Rotation targets are Euler angles in degrees, each reached the short way round
// (a difference of exactly 180 turns the positive way). A new request of a kind (move, rotate, scale)
// replaces the one of that kind already on the object, so two never fight over a transform.
//
// The tweens of an object live in its Tweener component, added by the first request. They advance by the
// frame's game time in the update pass, so a time scale near 0 all but stops them, and they hold still
// while the object is inactive. Pause and resume act on all tweens of that object (not its children).

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/tween/ease.h"

namespace binrun {

enum class LoopType { none, loop, pingPong };

template <>
struct Codec<LoopType> {
    static json save(LoopType v);
    static std::string load(const json& v, LoopType& out, LoadContext&);
};

enum class TweenKind { move, rotate, scale };

struct TweenRequest {
    glm::vec3 target{0.0f};  // position, Euler degrees or scale factors
    float time = 1.0f;       // seconds of one run (of each half for ping-pong); 0 jumps to the target
    float delay = 0.0f;      // seconds before the start is taken and the motion begins
    EaseType ease = EaseType::linear;
    LoopType loop = LoopType::none;
    bool isLocal = false;
};

class Tweener : public Component {
  public:
    static void moveTo(GameObject& object, const TweenRequest& request);
    static void rotateTo(GameObject& object, const TweenRequest& request);
    static void scaleTo(GameObject& object, const TweenRequest& request);
    static void pause(GameObject& object);
    static void resume(GameObject& object);
    static void stop(GameObject& object);        // ends them where they are
    static int count(const GameObject& object);  // running or paused, waiting delays included

    void onUpdate() override;

    void pauseAll();
    void resumeAll();
    void stopAll() { tweens_.clear(); }
    int tweenCount() const { return static_cast<int>(tweens_.size()); }
    bool paused() const;  // every tween of the object is paused (false when there is none)

    static void reflect(Reflect<Tweener>& r);

  private:
    struct Tween {
        TweenKind kind;
        TweenRequest request;
        glm::vec3 start{0.0f};
        glm::vec3 end{0.0f};  // the target, turned the short way round for rotations
        double elapsed = 0;   // game seconds since the request, delay included
        bool begun = false;   // the start has been taken
        bool paused = false;
    };

    static void add(GameObject& object, TweenKind kind, const TweenRequest& request);
    void begin(Tween& t) const;
    void apply(const Tween& t, float eased) const;
    bool advance(Tween& t, double dt) const;  // false once it is over

    std::vector<Tween> tweens_;
};

}  // namespace binrun
