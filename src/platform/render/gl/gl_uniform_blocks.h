#pragma once
// The 3D pass's vertex shaders' uniforms, laid out once for the shaders and for the C++ that fills
// them: two std140 blocks written into one buffer a frame. The frame's block (camera, sun, fog, shadow,
// sky) is bound once; each lit draw binds its own material's block by range. A driver copies a
// program's plain uniforms into an upload buffer whenever one changes or the program does (llvmpipe
// took a new megabyte for the per-draw colours every few seconds of play, while the full one was still
// held); a block bound by range is only pointed at.
//
// The fragment shaders keep their few plain uniforms, set once a frame: with a block in the lit
// fragment shader too, llvmpipe's bins grew by about 0.6 MiB a frame at 32 draws (each draw rebinds
// a block), where blocks read by the vertex shaders alone cost nothing there.
//
// Each GLSL declaration below sits beside the struct that mirrors it; the static_asserts hold the
// struct to std140's offsets (a vec3 takes a vec4's slot unless a float follows it in that slot).

#include <cstddef>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace binrun {

// Binding points of the two blocks.
constexpr unsigned kFrameBlockBinding = 0, kDrawBlockBinding = 1;

constexpr const char* kFrameBlockGlsl = R"(
layout(std140) uniform Frame {
    mat4 uViewProjection;
    mat4 uShadowMatrix;          // world to the shadow map's coordinates
    mat4 uLightViewProjection;   // the sun's, for the shadow pass
    mat4 uInverseViewRotationProjection;  // the sky's: screen to view directions
    vec4 uFogPlane;  // the fog's thickness at a point: dot(point, xyz) + w, clamped to 0..1
    vec3 uToSun;
    float uShadowNormalOffset;
    vec3 uSunColor;
    vec3 uAmbient;
};
)";

struct FrameBlock {
    glm::mat4 viewProjection{1.0f};
    glm::mat4 shadowMatrix{1.0f};
    glm::mat4 lightViewProjection{1.0f};
    glm::mat4 inverseViewRotationProjection{1.0f};
    glm::vec4 fogPlane{0.0f};
    glm::vec3 toSun{0.0f};
    float shadowNormalOffset = 0.0f;
    glm::vec3 sunColor{0.0f};
    float pad0 = 0.0f;
    glm::vec3 ambient{0.0f};
    float pad1 = 0.0f;
};
static_assert(offsetof(FrameBlock, shadowMatrix) == 64 && offsetof(FrameBlock, fogPlane) == 256);
static_assert(offsetof(FrameBlock, toSun) == 272 && offsetof(FrameBlock, shadowNormalOffset) == 284);
static_assert(offsetof(FrameBlock, sunColor) == 288 && offsetof(FrameBlock, ambient) == 304);
static_assert(sizeof(FrameBlock) == 320);

constexpr const char* kDrawBlockGlsl = R"(
layout(std140) uniform Draw {
    vec4 uColor;
    // (0, 0, 1, 1): the mesh's own UVs. (1 / tile, 0, 0): the unit box's or plane's UVs repeated every
    // tile metres of each face, its size read from the model (the faces are square to the local axes).
    vec4 uUvPerMetre;
    float uEmission;
};
)";

struct DrawBlock {
    glm::vec4 color{1.0f};
    glm::vec4 uvPerMetre{0.0f, 0.0f, 1.0f, 1.0f};
    float emission = 0.0f;
    float pad[3] = {};
};
static_assert(offsetof(DrawBlock, uvPerMetre) == 16 && offsetof(DrawBlock, emission) == 32);
static_assert(sizeof(DrawBlock) == 48);

}  // namespace binrun
