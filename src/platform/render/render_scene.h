#pragma once
// Everything one frame draws, as plain data: the caller fills it each frame (the scene's mesh renderers,
// the camera, the light, particle effects, debug lines and gizmos) and hands it to a renderer. Things
// standing still may instead be kept in `still` from frame to frame (the batcher then regroups only
// what changed there); `items` are the frame's own.
// The scene holds handles and pointers only for the frame: every mesh, material array and particle effect
// it points to must stay alive until the renderer has drawn it. `clear()` keeps the allocations for the
// next frame.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "platform/render/camera_view.h"
#include "platform/render/draw_item.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_effect.h"
#include "platform/render/still_items.h"

namespace binrun {

struct SunLight {
    glm::vec3 direction = glm::vec3(-0.45f, -0.75f, 0.5f);  // the way the light travels (normalised on use)
    glm::vec3 color{0.74f, 0.64f, 0.50f};                   // warm late-morning sun
};

struct Fog {
    glm::vec3 color{0.80f, 0.87f, 0.92f};
    float start = 60.0f;  // metres from the camera: clear before this
    float end = 320.0f;   // fully fogged from here on
};

struct LineSegment {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    glm::vec4 color{1.0f};
};

struct GizmoCube {
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    glm::vec4 color{1.0f};
};

struct RenderScene {
    CameraView camera;
    SunLight sun;
    glm::vec3 ambient{0.46f, 0.50f, 0.58f};   // light from the sky onto faces turned up
    glm::vec3 skyColor{0.62f, 0.79f, 0.93f};  // the sky overhead; it pales into the fog at the horizon
    Fog fog;
    float groundHeight =
        0.0f;  // street level: the sun's shadow box covers the ground here, ahead of the camera

    std::vector<DrawItem> items;
    StillItems still;  // kept by clear(): its owner adds and removes
    std::vector<const ParticleEffect*> particles;
    std::vector<LineSegment> debugLines;  // drawn when RenderSettings::showDebugLines is on
    std::vector<LineSegment> gizmoLines;  // drawn when RenderSettings::showGizmos is on
    std::vector<GizmoCube> gizmoCubes;    // filled, unlit; drawn when RenderSettings::showGizmos is on

    void draw(MeshHandle mesh, std::span<const MaterialHandle> materials, const glm::mat4& model,
              bool castShadows = true, bool moving = false, glm::vec2 uvTile = glm::vec2(0.0f)) {
        items.push_back({std::move(mesh), materials, model, castShadows, moving, uvTile});
    }
    void drawParticles(const ParticleEffect& effect) { particles.push_back(&effect); }
    void drawDebugLine(glm::vec3 from, glm::vec3 to, glm::vec4 color) {
        debugLines.push_back({from, to, color});
    }
    void drawGizmoLine(glm::vec3 from, glm::vec3 to, glm::vec4 color) {
        gizmoLines.push_back({from, to, color});
    }
    void drawGizmoCube(glm::vec3 center, glm::vec3 size, glm::vec4 color) {
        gizmoCubes.push_back({center, size, color});
    }

    // Forgets this frame's items, effects, lines and cubes; keeps the still items, camera, light, fog
    // and sky.
    void clear() {
        items.clear();
        particles.clear();
        debugLines.clear();
        gizmoLines.clear();
        gizmoCubes.clear();
    }
};

}  // namespace binrun
