// The truck's engine sound: a looping "engine" clip whose pitch rises with the truck's speed.

#include "platform/vehicle/engine_sound.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_host.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/physics/physics_scene.h"
#include "platform/vehicle/vehicle_controller.h"

namespace binrun::test {
namespace {

// Adds audio to the physics scene. The base is constructed first, so its registry and engine are
// ready here, and the audio types are registered before a test loads a scene that names them.
struct EngineSoundScene : PhysicsScene {
    EngineSoundScene() {
        registerAudioTypes(registry);
        host = &engine->addSystem(std::make_unique<AudioHost>());
    }
    // Returns the playing voice of the "engine" clip, or null. The pointer leads into `voices`,
    // which every call replaces, so a result must not be used after the next call.
    const AudioVoiceInfo* engineVoice() {
        voices = host->audio().snapshot();
        for (const AudioVoiceInfo& v : voices)
            if (v.clip == "engine") return &v;
        return nullptr;
    }
    AudioHost* host = nullptr;
    std::vector<AudioVoiceInfo> voices;
};

TEST(EngineSound, PitchFollowsTheTrucksSpeed) {
    EngineSoundScene s;
    ASSERT_EQ(s.loadScene(R"({"objects": [
  {"name": "Ground", "layer": 12, "position": [0, -1, 0], "components": [{"type": "BoxCollider", "size": [6000, 2, 6000]}]},
  {"name": "Truck", "layer": 8, "position": [0, 1.25, 0],
   "components": [{"type": "Rigidbody", "mass": 8000}, {"type": "BoxCollider", "center": [0, 1, 0], "size": [2.5, 3.2, 8]},
                  {"type": "VehicleController", "maxSpeed": 70}],
   "children": [{"name": "Engine", "components": [{"type": "AudioSource"}, {"type": "EngineSound", "idlePitch": 0.8, "topPitch": 2.0}]}]}
]})"),
              "");
    // The voice is started by running frames, so none is looked up straight after the load.
    s.frames(2);
    const AudioVoiceInfo* idle = s.engineVoice();
    ASSERT_NE(idle, nullptr) << "the engine hums from the start";
    EXPECT_TRUE(idle->loop);
    EXPECT_NEAR(idle->pitch, 0.8f, 0.01f) << "standing (the truck settles on its springs)";

    // The key is not released, so the truck drives for the whole six seconds.
    s.engine->input().press("w");
    s.seconds(6.0);
    const float kmh = s.component<VehicleController>("/Truck").speedKmh();
    // At 30 km/h the pitch would already be 0.8 + 1.2 * 30 / 70 = 1.31, well clear of the idle
    // 0.8.
    ASSERT_GT(kmh, 30.0f);
    const AudioVoiceInfo* driving = s.engineVoice();
    ASSERT_NE(driving, nullptr);
    // The pitch rises in a straight line from idlePitch to topPitch, a span of 1.2, as the speed
    // goes from 0 to maxSpeed.
    EXPECT_NEAR(driving->pitch, 0.8f + 1.2f * kmh / 70.0f, 0.05f);

    const EngineSound& sound = s.component<EngineSound>("/Truck/Engine");
    EXPECT_FLOAT_EQ(sound.pitchFor(-70.0f, 70.0f), 2.0f) << "reversing counts by its magnitude";
    // Above the top speed the pitch stays at topPitch.
    EXPECT_FLOAT_EQ(sound.pitchFor(500.0f, 70.0f), 2.0f);
}

}  // namespace
}  // namespace binrun::test
