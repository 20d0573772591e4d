/*
 * Loads small JSON scenes into a test world, advances game time in frames of 1/60 s and checks
 * what the blinking, pulsing and tweening components have done to their object's widget, scale,
 * rotation or position. A test loads first, then looks up its objects and steps the time, because
 * the effects progress as frames run. Sample times sit a little before or after an expected
 * change, or use a tolerance, so that a frame of rounding does not decide the result. The last
 * test loads broken scenes and reads the returned error text instead.
 */
#include <gtest/gtest.h>

#include "app/component_registry.h"
#include "effects/blinkEffect.h"
#include "effects/blinkEffectText.h"
#include "effects/glimoGeneric.h"
#include "effects/scaleEffect.h"
#include "platform/tween/tweener.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/test_world.h"

using namespace binrun;

namespace {

struct EffectsWorld : test::TestWorld {
    EffectsWorld() : TestWorld([](Registry& r) { registerAllTypes(r); }) {}
    // The text is spliced into the objects array, so several objects can be passed with commas
    // between them. A failed ASSERT here returns from load() only; the calling test goes on.
    void load(const std::string& objects) { ASSERT_EQ(loadScene(R"({"objects": [)" + objects + "]}"), ""); }
    // The path must exist, since the lookup result is dereferenced unchecked.
    GameObject& object(const std::string& path) { return *engine->findByPath(path); }
    // Whole frames of 1/60 s covering `s` seconds of game time at scale 1.
    void run(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }
};

TEST(BlinkEffect, WaitsItsDelayThenFlipsEveryPhase) {
    EffectsWorld w;
    w.load(
        R"({"name": "Hint", "components": [{"type": "Image"}, {"type": "blinkEffect", "delay": 2, "time": 0.5}]},
              {"name": "Word", "components": [{"type": "Text", "text": "Ram the biker!"},
                                             {"type": "blinkEffectText", "time": 0.5}]})");
    Image& image = *w.object("/Hint").getComponent<Image>();
    Text& text = *w.object("/Word").getComponent<Text>();
    // With delay 2 and time 0.5 the image flips at about 2.0, 2.5 and 3.0 s; the samples at 1.9,
    // 2.1, 2.6 and 3.1 s keep 0.1 s away from those flips.
    w.run(1.9);
    EXPECT_TRUE(image.enabled());
    // Without a delay the text flips at about 0, 0.5, 1.0 and 1.5 s, so after four flips it is on
    // again at 1.9 s.
    EXPECT_TRUE(text.enabled()) << "shown again after its first two phases";
    w.run(0.2);  // 2.1 s
    EXPECT_FALSE(image.enabled());
    w.run(0.5);  // 2.6 s
    EXPECT_TRUE(image.enabled());
    w.run(0.5);  // 3.1 s
    EXPECT_FALSE(image.enabled());
    // Deactivated, the blinking ends for good: reactivated, the widget stays as it was.
    w.object("/Hint").setActive(false);
    w.object("/Hint").setActive(true);
    w.run(2.0);
    EXPECT_FALSE(image.enabled());
}

TEST(BlinkEffect, WithoutAWidgetNothingHappens) {
    EffectsWorld w;
    // The object has a Text but no Image. blinkEffect must leave the Text alone, since that widget
    // belongs to blinkEffectText, and must not log the lack of an Image.
    w.load(R"({"name": "Bare", "components": [{"type": "blinkEffect", "time": 0.1}, {"type": "Text"}]})");
    w.run(1.0);
    EXPECT_TRUE(w.object("/Bare").getComponent<Text>()->enabled());
    EXPECT_EQ(w.log.lines().size(), 0u);
}

TEST(BlinkEffect, ANearZeroTimeScaleAllButStopsIt) {
    EffectsWorld w;
    w.load(R"({"name": "Hint", "components": [{"type": "Image"}, {"type": "blinkEffect", "time": 0.5}]})");
    w.engine->setTimeScale(0.001f);
    // 600 frames are 10 real seconds, or 10 * 0.001 = 0.01 s of game time. The second flip is due
    // after 0.5 game seconds, which would take 500 real seconds, so the image stays off through
    // both runs.
    w.frames(600);  // ten real seconds, a hundredth of a game second
    EXPECT_FALSE(w.object("/Hint").getComponent<Image>()->enabled()) << "the first flip, at once";
    w.frames(600);
    EXPECT_FALSE(w.object("/Hint").getComponent<Image>()->enabled());
}

TEST(ScaleEffect, PulsesBetweenTheStartSizeAndTwelveElevenths) {
    EffectsWorld w;
    w.load(R"({"name": "Count", "scale": [2, 2, 2], "components": [{"type": "scaleEffect"}]})");
    GameObject& count = w.object("/Count");
    scaleEffect& pulse = *count.getComponent<scaleEffect>();
    w.frames(1);
    EXPECT_EQ(pulse.origScale, glm::vec3(2));
    // The peak is 12/11 of the start size: 2 * 12 / 11 = 2.181818.
    EXPECT_NEAR(pulse.pulseScale().x, 2.181818f, 1e-5f);
    // Both start outside the pulse's range, so the first sample replaces them.
    float low = 10, high = 0;
    for (int i = 0; i < 180; ++i) {  // three seconds: four full pulses
        w.frames(1);
        low = std::min(low, count.localScale().x);
        high = std::max(high, count.localScale().x);
        EXPECT_EQ(count.localScale().x, count.localScale().z);
    }
    EXPECT_NEAR(low, 2.0f, 0.01f);
    EXPECT_NEAR(high, 2.1818f, 0.01f);
}

TEST(ScaleEffect, EachHalfTakesItsTime) {
    EffectsWorld w;
    w.load(R"({"name": "Count", "scale": [2, 2, 2], "components": [{"type": "scaleEffect", "time": 0.5}]})");
    GameObject& count = w.object("/Count");
    // `time` covers one half of the pulse: up by 0.5 s, back down by 1.0 s. At 1.25 s it is
    // halfway up again, at 2 + 0.1818 / 2 = 2.0909.
    w.run(0.5);
    EXPECT_NEAR(count.localScale().y, 2.1818f, 0.01f);
    w.run(0.5);
    EXPECT_NEAR(count.localScale().y, 2.0f, 0.01f);
    w.run(0.25);
    EXPECT_NEAR(count.localScale().y, 2.0909f, 0.01f);
}

TEST(ScaleEffect, PauseRules) {
    EffectsWorld w;
    w.load(
        R"({"name": "Count", "scale": [2, 2, 2], "components": [{"type": "scaleEffect", "enabled": false}]})");
    GameObject& count = w.object("/Count");
    scaleEffect& pulse = *count.getComponent<scaleEffect>();
    // Not started: every operation does nothing.
    pulse.pause();
    pulse.pauseStop();
    EXPECT_FALSE(pulse.paused());
    pulse.setEnabled(true);
    w.run(0.2);
    ASSERT_TRUE(pulse.playing());

    // resume() without a pause does nothing; pause twice then resume once runs again.
    pulse.resume();
    EXPECT_FALSE(pulse.paused());
    pulse.pause();
    pulse.pause();
    // Compared exactly below: a paused pulse must not write the scale at all.
    const glm::vec3 held = count.localScale();
    w.run(0.5);
    EXPECT_EQ(count.localScale(), held);
    pulse.resume();
    EXPECT_FALSE(pulse.paused());
    w.run(0.1);
    EXPECT_NE(count.localScale(), held);

    // pauseStop puts the size back; while paused it does nothing (the size is not reset).
    pulse.pauseStop();
    EXPECT_TRUE(pulse.paused());
    EXPECT_EQ(count.localScale(), glm::vec3(2));
    // A size the pulse cannot produce by itself, so a second reset to 2 would show.
    count.setLocalScale(glm::vec3(3));
    pulse.pauseStop();
    EXPECT_EQ(count.localScale(), glm::vec3(3));
    pulse.resume();
    // Once resumed, the tween overwrites the 3 set by hand with a value of its own range, which
    // ends at 2.1818.
    w.run(0.05);
    EXPECT_LT(count.localScale().x, 2.19f) << "the paused tween goes on from where it was";
}

TEST(GlimoGeneric, RotatePingPongTurnsHalfRoundAndBack) {
    EffectsWorld w;
    w.load(R"({"name": "Sign", "components": [
        {"type": "glimoGeneric", "mode": "rotate", "rot": [0, 180, 0], "time": 1, "loopT": "pingPong",
         "easeT": "linear"}]})");
    GameObject& sign = w.object("/Sign");
    // Half a turn about Y takes forward from +Z to -Z in 1 s. The ping-pong then runs back for 1 s
    // and out again, giving z = -1, 1, -1.
    w.run(1.0);
    EXPECT_NEAR(sign.forward().z, -1.0f, 1e-3f);
    w.run(1.0);
    EXPECT_NEAR(sign.forward().z, 1.0f, 1e-3f);
    w.run(1.0);
    EXPECT_NEAR(sign.forward().z, -1.0f, 1e-3f);
}

TEST(GlimoGeneric, AuthoredDisabledItWaitsToBeEnabled) {
    EffectsWorld w;
    w.load(R"({"name": "Bike", "position": [5, 0, 0], "components": [
        {"type": "glimoGeneric", "enabled": false, "mode": "move", "rot": [5, -1, 0], "time": 0.5, "delay": 0.25}]})");
    GameObject& bike = w.object("/Bike");
    w.run(1.0);
    EXPECT_EQ(bike.position(), glm::vec3(5, 0, 0));
    // No tween may exist before the component is enabled, so the delay counts from setEnabled()
    // and not from the load.
    EXPECT_EQ(Tweener::count(bike), 0);
    bike.getComponent<glimoGeneric>()->setEnabled(true);
    w.run(0.2);
    EXPECT_EQ(bike.position(), glm::vec3(5, 0, 0)) << "still in its delay";
    // 0.9 s after enabling, past the 0.25 s delay and the 0.5 s move. `rot` is the end position
    // here, not an offset: x stays 5, where adding it would give 10.
    w.run(0.7);
    EXPECT_EQ(bike.position(), glm::vec3(5, -1, 0));
}

TEST(GlimoGeneric, ScaleModeAndDefaults) {
    EffectsWorld w;
    w.load(R"({"name": "Box", "components": [{"type": "glimoGeneric", "mode": 2, "rot": [0, 0, 0]}]})");
    glimoGeneric& g = *w.object("/Box").getComponent<glimoGeneric>();
    EXPECT_EQ(g.easeT, EaseType::easeInQuad);
    EXPECT_EQ(g.loopT, LoopType::none);
    // `time` is left out, so the scale must reach its target of 0 within these frames.
    w.frames(2);
    EXPECT_EQ(w.object("/Box").localScale(), glm::vec3(0)) << "no duration: at once";
}

TEST(GlimoGeneric, ABadModeOrCurveNamesTheField) {
    EffectsWorld w;
    // A bad value is reported through loadScene's returned text, which must name both the field
    // and the value so that a scene's author can find it.
    std::string error = w.loadScene(R"({"objects": [{"name": "Box", "components": [
        {"type": "glimoGeneric", "easeT": "easeInWobble"}]}]})");
    EXPECT_NE(error.find("easeT"), std::string::npos) << error;
    EXPECT_NE(error.find("easeInWobble"), std::string::npos) << error;
    error =
        w.loadScene(R"({"objects": [{"name": "Box", "components": [{"type": "glimoGeneric", "mode": 7}]}]})");
    EXPECT_NE(error.find("mode"), std::string::npos) << error;
}

}  // namespace
