/*
 * Checks the easing curves, the loading of their names and the tweens that move, turn and scale
 * game objects. The curve tests call the ease functions directly. Each tween test builds a fresh
 * TweenWorld, starts tweens through Tweener's static calls, steps a known number of frames and
 * then reads the object's transform. Mid-run values are compared within a tolerance, while
 * finished moves and scales must match the target exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/tween_types.h"
#include "platform/tween/tweener.h"
#include "support/test_world.h"

using namespace binrun;

namespace {

struct Curve {
    EaseType type;
    // May lie outside 0 to 1: the back and elastic curves are already past an end at half time,
    // such as -0.0877 for easeInBack.
    float atHalf;  // the share of the way at half time
};

// Known midpoints of every curve; every one starts at exactly 0 and ends at exactly 1.
const Curve kCurves[] = {
    {EaseType::linear, 0.5f},
    {EaseType::easeInQuad, 0.25f},
    {EaseType::easeOutQuad, 0.75f},
    {EaseType::easeInOutQuad, 0.5f},
    {EaseType::easeInCubic, 0.125f},
    {EaseType::easeOutCubic, 0.875f},
    {EaseType::easeInOutCubic, 0.5f},
    {EaseType::easeInQuart, 0.0625f},
    {EaseType::easeOutQuart, 0.9375f},
    {EaseType::easeInOutQuart, 0.5f},
    {EaseType::easeInQuint, 0.03125f},
    {EaseType::easeOutQuint, 0.96875f},
    {EaseType::easeInOutQuint, 0.5f},
    {EaseType::easeInSine, 0.29289322f},
    {EaseType::easeOutSine, 0.70710678f},
    {EaseType::easeInOutSine, 0.5f},
    {EaseType::easeInExpo, 0.03125f},
    {EaseType::easeOutExpo, 0.96875f},
    {EaseType::easeInOutExpo, 0.5f},
    {EaseType::easeInCirc, 0.13397460f},
    {EaseType::easeOutCirc, 0.86602540f},
    {EaseType::easeInOutCirc, 0.5f},
    {EaseType::easeInBounce, 0.234375f},
    {EaseType::easeOutBounce, 0.765625f},
    {EaseType::easeInOutBounce, 0.5f},
    {EaseType::easeInBack, -0.0876975f},
    {EaseType::easeOutBack, 1.0876975f},
    {EaseType::easeInOutBack, 0.5f},
    {EaseType::easeInElastic, -0.015625f},
    {EaseType::easeOutElastic, 1.015625f},
    {EaseType::easeInOutElastic, 0.5f},
};

TEST(EaseCurves, EndPointsAreExactAndMidpointsKnown) {
    for (const Curve& c : kCurves) {
        SCOPED_TRACE(easeName(c.type));
        // Exact comparison is deliberate at both ends, since a tween has to start and land without
        // rounding error. The midpoints get a tolerance because several are rounded decimals of
        // irrational values.
        EXPECT_EQ(ease(c.type, 0.0f), 0.0f);
        EXPECT_EQ(ease(c.type, 1.0f), 1.0f);
        EXPECT_NEAR(ease(c.type, 0.5f), c.atHalf, 1e-5f);
    }
    // Spring ends on the target after overshooting it; punch kicks out and comes back to the start.
    EXPECT_EQ(ease(EaseType::spring, 0.0f), 0.0f);
    EXPECT_EQ(ease(EaseType::spring, 1.0f), 1.0f);
    float springMax = 0, punchMax = 0;
    // Steps 1 to 99 leave out both ends, so a peak found here lies strictly inside the run.
    for (int i = 1; i < 100; ++i) {
        springMax = std::max(springMax, ease(EaseType::spring, i / 100.0f));
        punchMax = std::max(punchMax, ease(EaseType::punch, i / 100.0f));
    }
    EXPECT_GT(springMax, 1.0f);
    EXPECT_GT(punchMax, 0.5f);
    EXPECT_EQ(ease(EaseType::punch, 0.0f), 0.0f);
    EXPECT_EQ(ease(EaseType::punch, 1.0f), 0.0f);
    // Out of range shares are clamped.
    EXPECT_EQ(ease(EaseType::easeOutBack, 2.0f), 1.0f);
    // Unclamped, squaring -1 would give 1, the far end of the curve.
    EXPECT_EQ(ease(EaseType::easeInQuad, -1.0f), 0.0f);
}

// The loop casts 0 to kEaseTypeCount - 1, so the enum values must stay contiguous from zero. Codec
// load returns an empty string on success and a message on failure; for an unknown name that
// message must quote the name.
TEST(EaseCurves, NamesRoundTripAndBadOnesAreRefused) {
    for (int i = 0; i < kEaseTypeCount; ++i) {
        const auto type = static_cast<EaseType>(i);
        ASSERT_EQ(easeFromName(easeName(type)), type);
    }
    LoadContext ctx;
    EaseType e = EaseType::linear;
    EXPECT_EQ(Codec<EaseType>::load("easeOutBounce", e, ctx), "");
    EXPECT_EQ(e, EaseType::easeOutBounce);
    EXPECT_NE(Codec<EaseType>::load("easeOutWobble", e, ctx).find("easeOutWobble"), std::string::npos);
    EXPECT_NE(Codec<EaseType>::load(99, e, ctx), "");
    LoopType l = LoopType::none;
    EXPECT_EQ(Codec<LoopType>::load("pingPong", l, ctx), "");
    EXPECT_EQ(l, LoopType::pingPong);
    EXPECT_NE(Codec<LoopType>::load(3, l, ctx), "");
}

// The registration callback goes to the base constructor, so it is handed over before the body
// uses the engine to create the object. run() turns seconds into a frame count, so its seconds are
// game seconds only at time scale 1; rounding keeps a product just under a whole number from
// losing a frame.
struct TweenWorld : test::TestWorld {
    TweenWorld() : TestWorld([](Registry& r) { registerTweenTypes(r); }) {
        object = engine->createObject("Thing");
    }
    // Runs whole frames of 1/60 s until `s` game seconds have gone (to within a frame).
    void run(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }
    // Tests that don't place it first count on it starting at the origin, facing +z.
    GameObject* object;
};

TEST(Tweens, MoveEndsExactlyOnTargetAfterItsDelay) {
    TweenWorld w;
    w.object->setPosition({1, 2, 3});
    TweenRequest r;
    r.target = {0.1f, 0.7f, -3.3f};
    r.time = 0.5f;
    r.delay = 0.25f;
    r.ease = EaseType::easeInOutSine;
    Tweener::moveTo(*w.object, r);
    w.run(0.2);
    EXPECT_EQ(w.object->position(), glm::vec3(1, 2, 3));
    w.run(0.3);  // 0.25 s into the run: half way
    // y goes from 2 to 0.7, so half way is 1.35. One frame here moves y by about 0.07, so a slip
    // of a single frame would fail.
    EXPECT_NEAR(w.object->position().y, 1.35f, 0.02f);
    w.run(0.3);
    // 0.1, 0.7 and -3.3 have no exact float form, so this equality holds only if the last step
    // lands on the target itself, not on a rounded blend.
    EXPECT_EQ(w.object->position(), r.target);
    EXPECT_EQ(Tweener::count(*w.object), 0);
}

TEST(Tweens, LocalMoveIsInTheParentsSpace) {
    TweenWorld w;
    GameObject* parent = w.engine->createObject("Parent");
    parent->setPosition({10, 0, 0});
    w.object->setParent(parent, false);
    TweenRequest r;
    r.target = {0, 5, 0};
    r.time = 0.1f;
    r.isLocal = true;
    Tweener::moveTo(*w.object, r);
    w.run(0.2);
    EXPECT_EQ(w.object->localPosition(), glm::vec3(0, 5, 0));
    EXPECT_EQ(w.object->position(), glm::vec3(10, 5, 0));
    // With the parent at x = 10, reaching world x = 0 means a local x of -10, so mixing up the two
    // spaces would show.
    r.isLocal = false;  // the same target in world space
    Tweener::moveTo(*w.object, r);
    w.run(0.2);
    EXPECT_EQ(w.object->position(), glm::vec3(0, 5, 0));
}

TEST(Tweens, PingPongRotationTurnsHalfRoundAndBackWithoutEnd) {
    TweenWorld w;
    TweenRequest r;
    r.target = {0, 180, 0};
    r.time = 1.0f;
    r.loop = LoopType::pingPong;
    Tweener::rotateTo(*w.object, r);
    const float expected[] = {90, 180, 90, 0, 90, 180};  // every half second
    for (float yaw : expected) {
        w.run(0.5);
        const glm::vec3 forward = w.object->forward();
        const float rad = glm::radians(yaw);
        // At yaw 90 the sine is 1, and a turn the other way would give -1. This pins the
        // direction, which a half turn alone leaves open.
        EXPECT_NEAR(forward.x, std::sin(rad), 1e-3f) << "at yaw " << yaw;
        EXPECT_NEAR(forward.z, std::cos(rad), 1e-3f) << "at yaw " << yaw;
    }
    EXPECT_EQ(Tweener::count(*w.object), 1);
}

TEST(Tweens, RotationTakesTheShortWayRound) {
    TweenWorld w;
    w.object->setEulerAngles({0, 350, 0});
    TweenRequest r;
    r.target = {0, 10, 0};
    r.time = 1.0f;
    Tweener::rotateTo(*w.object, r);
    w.run(0.5);  // half way between 350 and 370 is 0, not 180
    EXPECT_NEAR(w.object->forward().z, 1.0f, 1e-4f);
}

TEST(Tweens, LoopStartsAgainFromTheStart) {
    TweenWorld w;
    TweenRequest r;
    r.target = {4, 4, 4};
    r.time = 1.0f;
    r.loop = LoopType::loop;
    w.object->setLocalScale(glm::vec3(2));
    Tweener::scaleTo(*w.object, r);
    w.run(0.5);
    EXPECT_NEAR(w.object->localScale().x, 3.0f, 1e-3f);
    // 75 frames in all make 1.25 s, so the scale is 2 + 0.25 * 2 = 2.5. A restart that cost a
    // frame would be off by 0.033, well over the tolerance.
    w.run(0.75);  // 0.25 s into the second run
    EXPECT_NEAR(w.object->localScale().x, 2.5f, 1e-3f);
}

TEST(Tweens, PauseHoldsEveryTweenOfTheObjectAndResumeGoesOn) {
    TweenWorld w;
    GameObject* other = w.engine->createObject("Other");
    TweenRequest r;
    r.target = {0, 0, 10};
    r.time = 1.0f;
    Tweener::moveTo(*w.object, r);
    // Positional initialisation relies on target and time being the first two members of
    // TweenRequest, in that order.
    Tweener::scaleTo(*w.object, TweenRequest{{3, 3, 3}, 1.0f});
    Tweener::moveTo(*other, r);
    w.run(0.5);
    Tweener::pause(*w.object);
    const glm::vec3 held = w.object->position(), heldScale = w.object->localScale();
    w.run(2.0);
    EXPECT_EQ(w.object->position(), held);
    EXPECT_EQ(w.object->localScale(), heldScale);
    EXPECT_EQ(other->position(), r.target);  // another object's tween is not paused
    Tweener::resume(*w.object);
    w.run(0.25);
    // Paused time doesn't count: 0.5 s before and 0.25 s after give 0.75 of the way to 10.
    EXPECT_NEAR(w.object->position().z, 7.5f, 0.05f);
    w.run(0.5);
    EXPECT_EQ(w.object->position(), r.target);
}

TEST(Tweens, ANearZeroTimeScaleAllButStopsThem) {
    TweenWorld w;
    TweenRequest r;
    r.target = {0, 0, 10};
    r.time = 1.0f;
    r.delay = 0.1f;
    Tweener::moveTo(*w.object, r);
    w.engine->setTimeScale(0.0001f);
    // frames() counts real frames: 600 of them are 10 s, which at scale 0.0001 add just 0.001 s to
    // the 0.1 s delay.
    w.frames(600);                                  // ten real seconds
    EXPECT_EQ(w.object->position(), glm::vec3(0));  // still inside the delay
    w.engine->setTimeScale(1.0f);
    // 0.001 + 0.6 - 0.1 leaves the move about 0.5 s in, near z = 5, with room for the slow stretch
    // to show.
    w.run(0.6);
    w.engine->setTimeScale(0.001f);
    const float z = w.object->position().z;
    w.frames(600);
    EXPECT_NEAR(w.object->position().z, z + 0.1f, 0.01f);  // ten seconds at 0.001 move 0.01 s worth
}

TEST(Tweens, ANewRequestOfAKindReplacesTheOldOne) {
    TweenWorld w;
    Tweener::moveTo(*w.object, TweenRequest{{10, 0, 0}, 1.0f});
    Tweener::moveTo(*w.object, TweenRequest{{0, 10, 0}, 1.0f});
    Tweener::rotateTo(*w.object, TweenRequest{{0, 90, 0}, 1.0f});
    // The second move takes the place of the first, while the rotation is another kind and runs
    // beside it. Had the first survived, x would be drawn towards 10.
    EXPECT_EQ(Tweener::count(*w.object), 2);
    w.run(1.1);
    EXPECT_EQ(w.object->position(), glm::vec3(0, 10, 0));
}

// With zero time there is no share of the way to compute and no leg to repeat, so one frame must
// set the target and drop the tween despite pingPong.
TEST(Tweens, NoLengthJumpsToTheTargetEvenWhenLooping) {
    TweenWorld w;
    TweenRequest r;
    r.target = {5, 5, 5};
    r.time = 0.0f;
    r.loop = LoopType::pingPong;
    Tweener::scaleTo(*w.object, r);
    w.frames(1);
    EXPECT_EQ(w.object->localScale(), glm::vec3(5));
    EXPECT_EQ(Tweener::count(*w.object), 0);
}

TEST(Tweens, AnInactiveObjectHoldsStill) {
    TweenWorld w;
    Tweener::moveTo(*w.object, TweenRequest{{0, 0, 10}, 1.0f});
    w.run(0.5);
    w.object->setActive(false);
    w.run(1.0);
    w.object->setActive(true);
    // Read before another frame runs, so it shows where the object was held. The tolerance is just
    // over one frame's travel, 10 / 60 = 0.167.
    EXPECT_NEAR(w.object->position().z, 5.0f, 0.2f);
    w.run(0.6);
    EXPECT_EQ(w.object->position(), glm::vec3(0, 0, 10));
}

}  // namespace
