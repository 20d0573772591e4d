#include "platform/render/gl/gl_renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl/gl_texture_levels.h"

namespace binrun {
namespace {

// GL_BGRA_EXT (GL_EXT_texture_format_BGRA8888): llvmpipe's own pixel order.
constexpr GLenum kBgra = 0x80E1;

// Vertex layout: position, normal, uv, colour, interleaved.
constexpr int kVertexFloats = 12;
// Instance attributes follow the vertex ones: model matrix columns at 4..7, tint at 8.
constexpr GLuint kInstanceAttrib = 4;

// The lit shader comes in variants, chosen per draw instead of branching per pixel: TEXTURED samples
// the material's picture, SHADOWED reads the sun's shadow map. The city is flat low-poly, so sun and
// sky light are worked out per vertex (exact on a flat face) and folded with the colours and the glow
// into one varying. The fog thickens with the depth along the camera's axis: before it is clamped
// that is an affine function of the position, so it is worked out per vertex and is exact across the
// ground's and the roads' huge triangles too; the fragment only clamps it. The fragment looks up the
// picture and the shadow and mixes in the fog. The vertex shader's uniforms are the frame's and the
// draw's blocks (gl_uniform_blocks.h), put in front of its source.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
out vec4 vLit;  // colour times the light that reaches it unshadowed (all of it without shadows)
out float vFog;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef SHADOWED
out vec3 vSunLit;  // colour times the sun, added where the shadow map says the sun reaches
out vec3 vShadow;  // the shadow map's coordinates (the sun's projection is orthographic: no w)
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals through the cofactor matrix: right under non-uniform scale, and cheap.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cofactor[0]);
    vec3 n = normalize(cofactor * aNormal * sign(det));
    vec4 base = uColor * aColor * aTint;
    // Sky light from above, a little bounce from the ground below; a glowing surface mixes towards
    // its own colour, unlit.
    vec3 sky = mix(uAmbient * mix(0.6, 1.0, n.y * 0.5 + 0.5), vec3(1.0), uEmission);
    vec3 sun = uSunColor * (max(dot(n, uToSun), 0.0) * (1.0 - uEmission));
#ifdef SHADOWED
    vLit = vec4(base.rgb * sky, base.a);
    vSunLit = base.rgb * sun;
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
#else
    vLit = vec4(base.rgb * (sky + sun), base.a);
#endif
#ifdef TEXTURED
    vec3 size = vec3(length(aModel0.xyz), length(aModel1.xyz), length(aModel2.xyz));
    vec3 facing = abs(aNormal);
    vec2 face = facing.y > 0.5 ? size.xz : vec2(facing.x > 0.5 ? size.z : size.x, size.y);
    vUv = aUv * (face * uUvPerMetre.xy + uUvPerMetre.zw);
#endif
    vFog = dot(world.xyz, uFogPlane.xyz) + uFogPlane.w;
    gl_Position = uViewProjection * world;
}
)";

const char* kLitFragment = R"(
precision highp float;
uniform vec3 uFogColor;
in vec4 vLit;
in float vFog;
#ifdef TEXTURED
uniform sampler2D uTexture;
in vec2 vUv;
#endif
#ifdef SHADOWED
precision highp sampler2DShadow;
uniform sampler2DShadow uShadowMap;
in vec3 vSunLit;
in vec3 vShadow;
#endif
out vec4 outColor;

void main() {
    vec4 color = vLit;
#ifdef SHADOWED
    // One bilinear tap: the hardware compares the 2x2 texels around it and blends the results (PCF),
    // a soft one-texel edge for a quarter of the cost of four taps. Nothing casts past the far side of
    // the box (z >= 1). Towards the box's edge the shadow fades so its border never shows.
    float lit = max(texture(uShadowMap, vShadow), step(1.0, vShadow.z));
    vec2 edge = abs(vShadow.xy - 0.5) * 2.0;
    color.rgb += vSunLit * mix(lit, 1.0, smoothstep(0.8, 1.0, max(edge.x, edge.y)));
#endif
#ifdef TEXTURED
    color *= texture(uTexture, vUv);
#endif
    outColor = vec4(mix(color.rgb, uFogColor, clamp(vFog, 0.0, 1.0)), color.a);
}
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
void main() {
    gl_Position = uLightViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

const char* kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

const char* kSkyVertex = R"(
out vec3 vDirection;
void main() {
    // One triangle covering the screen. The view direction through a point of the far plane is linear
    // across the screen before it is normalised, so it is worked out at the corners only.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInverseViewRotationProjection * vec4(p, 1.0, 1.0);
    vDirection = far.xyz / far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 300 es
precision highp float;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
in vec3 vDirection;
out vec4 outColor;
void main() {
    float up = smoothstep(-0.02, 0.45, vDirection.y * inversesqrt(dot(vDirection, vDirection)));
    outColor = vec4(mix(uHorizonColor, uSkyColor, sqrt(up)), 1.0);
}
)";

// The 3D image stretched onto the window: a screen-aligned quad of two triangles whose fragment does
// nothing but read the picture. llvmpipe recognises exactly this (a rectangle, one plain texture read,
// a B8G8R8A8 picture and target, no depth buffer) and draws it on its fast "linear" path, bilinear
// stretch included, at a fraction of a general triangle's cost.
const char* kStretchVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(0, 1), vec2(1, 0), vec2(1, 1));
    vec2 p = corners[gl_VertexID];
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// highp throughout: at mediump the driver works in half floats, which its fast path does not take.
const char* kStretchFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D uScene;
in vec2 vUv;
out vec4 outColor;
void main() { outColor = texture(uScene, vUv); }
)";

const char* kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kLineFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// A program's source: the version line, the uniform blocks it reads, its own code.
std::string shaderSource(const std::string& blocks, const char* code) {
    return "#version 300 es\n" + blocks + code;
}

// A program whose vertex shader reads the frame's block.
std::string buildWithFrame(GlProgram& program, const char* name, const char* vertex, const char* fragment) {
    std::string error = program.build(name, shaderSource(kFrameBlockGlsl, vertex).c_str(), fragment);
    if (error.empty()) program.bindBlock("Frame", kFrameBlockBinding);
    return error;
}

// `value` rounded up to a multiple of `alignment`.
std::size_t alignUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

}  // namespace

GlRendererCreate GlRenderer::create() {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    std::string error = renderer->init();
    if (!error.empty()) return {nullptr, "cannot start the renderer: " + error};
    return {std::move(renderer), {}};
}

std::string GlRenderer::buildLit(int variant) {
    std::string defines;
    if (variant & kTextured) defines += "#define TEXTURED\n";
    if (variant & kShadowed) defines += "#define SHADOWED\n";
    const std::string vertex = shaderSource(defines + kFrameBlockGlsl + kDrawBlockGlsl, kLitVertex);
    const std::string fragment = shaderSource(defines, kLitFragment);
    const std::string name = std::string("lit") + (variant & kTextured ? " textured" : "") +
                             (variant & kShadowed ? " shadowed" : "");
    GlProgram& p = lit_[variant];
    if (auto e = p.build(name.c_str(), vertex.c_str(), fragment.c_str()); !e.empty()) return e;
    p.bindBlock("Frame", kFrameBlockBinding);
    p.bindBlock("Draw", kDrawBlockBinding);
    litFogColor_[variant] = p.uniform("uFogColor");
    glUseProgram(p.id());
    glUniform1i(p.uniform("uTexture"), 0);
    glUniform1i(p.uniform("uShadowMap"), 1);
    return {};
}

bool GlRenderer::shadowProgramsReady() {
    if (shadowPrograms_ == Built::Not) {
        std::string error = buildWithFrame(shadow_, "shadow", kShadowVertex, kShadowFragment);
        for (int v = 0; v < kLitVariants && error.empty(); ++v)
            if (v & kShadowed) error = buildLit(v);
        // Programs of ours that compiled at start do not fail here; if the driver cannot build
        // them after all, the world is drawn without shadows.
        assert(error.empty() && "the shadow programs should build where the others did");
        shadowPrograms_ = error.empty() ? Built::Yes : Built::Failed;
        GlProgram::releaseCompiler();
    }
    return shadowPrograms_ == Built::Yes;
}

void GlRenderer::useLit(int variant) {
    if (variant == litInUse_) return;
    if (litInUse_ >= 0) ++stats_.programChanges;
    glUseProgram(lit_[variant].id());
    litInUse_ = variant;
}

// Each program the driver holds costs about a megabyte: the ones for shadows and for debug lines are
// built the first frame that needs them (once; a quality without shadows never pays for them).
std::string GlRenderer::init() {
    for (int v = 0; v < kLitVariants; ++v)
        if (!(v & kShadowed))
            if (auto e = buildLit(v); !e.empty()) return e;
    if (auto e = buildWithFrame(sky_, "sky", kSkyVertex, kSkyFragment); !e.empty()) return e;
    if (auto e = stretch_.build("stretch", kStretchVertex, kStretchFragment); !e.empty()) return e;
    glUseProgram(stretch_.id());
    glUniform1i(stretch_.uniform("uScene"), 0);
    if (const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))
        bgraTargets_ = std::strstr(ext, "GL_EXT_texture_format_BGRA8888") != nullptr;

    GLint alignment = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    blockAlignment_ = static_cast<std::size_t>(std::max(alignment, 1));
    glGenBuffers(1, &instanceBuffer_);
    glGenBuffers(1, &uniformBuffer_);
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) return "GL error " + std::to_string(status) + " while setting up";
    return {};
}

GlRenderer::~GlRenderer() {
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &uniformBuffer_);
    glDeleteBuffers(1, &lineBuffer_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteVertexArrays(1, &emptyVao_);
    for (ShadowTarget* t : {&stillShadows_, &frameShadows_}) {
        if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
        if (t->texture) glDeleteTextures(1, &t->texture);
    }
    if (sceneFbo_) {
        glDeleteFramebuffers(1, &sceneFbo_);
        glDeleteTextures(1, &sceneColor_);
        glDeleteRenderbuffers(1, &sceneDepth_);
    }
}

const GlRenderer::GpuMesh& GlRenderer::meshFor(const MeshHandle& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        if (it->second.source.lock() == mesh) return it->second;
        // The address belongs to a new mesh now: drop the old upload.
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vertices);
        glDeleteBuffers(1, &it->second.indices);
        meshes_.erase(it);
    }
    const Mesh& m = *mesh;
    std::vector<float> data(m.vertexCount() * kVertexFloats);
    for (std::size_t i = 0; i < m.vertexCount(); ++i) {
        float* v = &data[i * kVertexFloats];
        const glm::vec3 n = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0);
        const glm::vec4 c = i < m.colors.size() ? m.colors[i] : glm::vec4(1);
        const float values[kVertexFloats] = {m.positions[i].x,
                                             m.positions[i].y,
                                             m.positions[i].z,
                                             n.x,
                                             n.y,
                                             n.z,
                                             uv.x,
                                             uv.y,
                                             c.r,
                                             c.g,
                                             c.b,
                                             c.a};
        std::copy(values, values + kVertexFloats, v);
    }
    GpuMesh g;
    g.source = mesh;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vertices);
    glGenBuffers(1, &g.indices);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = kVertexFloats * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    int offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
        offset += sizes[a];
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    for (GLuint a = kInstanceAttrib; a < kInstanceAttrib + 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return meshes_[mesh.get()] = g;
}

GLuint GlRenderer::textureFor(const TextureHandle& texture) {
    if (!texture || texture->image.empty()) return 0;
    auto it = textures_.find(texture.get());
    if (it != textures_.end()) {
        if (it->second.source.lock() == texture) return it->second.id;
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
    }
    GpuTexture g;
    g.source = texture;
    glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    g.smooth = texture->smooth;
    uploadTextureLevels(texture->image, GL_RGBA8, GL_RGBA, g.smooth);
    const GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    setFilter(g);
    textures_[texture.get()] = g;
    return g.id;
}

void GlRenderer::setFilter(const GpuTexture& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.id);
    if (!texture.smooth) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return;
    }
    // Always in the nearest mip level: trilinear filtering costs more on a CPU rasteriser. When the
    // 3D picture is stretched bilinearly onto the screen, the stretch smooths the texels, so they are
    // read nearest too (a fifth of the lit pixels' cost on llvmpipe); at full size, bilinearly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearestTexels_ ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearestTexels_ ? GL_NEAREST : GL_LINEAR);
}

void GlRenderer::freeUnused() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vertices);
            glDeleteBuffers(1, &it->second.indices);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::makeShadowTarget(ShadowTarget& target, int size) {
    if (!target.texture) glGenTextures(1, &target.texture);
    if (!target.fbo) glGenFramebuffers(1, &target.fbo);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

void GlRenderer::ensureShadowMap(int size) {
    if (stillShadows_.texture && shadowMapSize_ == size) return;
    makeShadowTarget(stillShadows_, size);
    makeShadowTarget(frameShadows_, size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowMapSize_ = size;
    stillShadowsValid_ = false;
}

void GlRenderer::ensureSceneTarget(int width, int height, int targetWidth, int targetHeight) {
    if (sceneFbo_ && sceneWidth_ == width && sceneHeight_ == height && stretchWidth_ == targetWidth &&
        stretchHeight_ == targetHeight)
        return;
    if (!sceneFbo_) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenTextures(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    if (bgraTargets_)
        glTexImage2D(GL_TEXTURE_2D, 0, kBgra, width, height, 0, kBgra, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = width == targetWidth && height == targetHeight ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (bgraTargets_ && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // A driver that samples BGRA but cannot draw into it: the usual RGBA.
        bgraTargets_ = false;
        sceneWidth_ = 0;
        ensureSceneTarget(width, height, targetWidth, targetHeight);
        return;
    }
    sceneWidth_ = width;
    sceneHeight_ = height;
    stretchWidth_ = targetWidth;
    stretchHeight_ = targetHeight;
}

void GlRenderer::bindInstances(std::uint32_t firstInstance) {
    const GLsizei stride = sizeof(InstanceData);
    const std::size_t base = static_cast<std::size_t>(firstInstance) * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (GLuint c = 0; c < 5; ++c)
        glVertexAttribPointer(kInstanceAttrib + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
}

std::size_t GlRenderer::drawBlockOffset(std::size_t index) const {
    return alignUp(sizeof(FrameBlock), blockAlignment_) + index * alignUp(sizeof(DrawBlock), blockAlignment_);
}

void GlRenderer::writeUniforms(const FrameBlock& frame, const FrameBatches& batches) {
    const std::size_t draws = batches.opaque.size() + batches.translucent.size();
    uniformData_.assign(drawBlockOffset(draws), 0);
    std::memcpy(uniformData_.data(), &frame, sizeof frame);
    std::size_t index = 0;
    for (const std::vector<DrawBatch>* list : {&batches.opaque, &batches.translucent}) {
        for (const DrawBatch& batch : *list) {
            DrawBlock block;
            block.color = batch.material->color;
            block.emission = batch.material->emission;
            if (batch.uvTile.x > 0.0f && batch.uvTile.y > 0.0f)
                block.uvPerMetre = glm::vec4(1.0f / batch.uvTile, 0.0f, 0.0f);
            std::memcpy(uniformData_.data() + drawBlockOffset(index++), &block, sizeof block);
        }
    }
    // A new store each frame: the last frame's may still be read by draws in flight.
    glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffer_);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(uniformData_.size()), uniformData_.data(),
                 GL_STREAM_DRAW);
    glBindBufferRange(GL_UNIFORM_BUFFER, kFrameBlockBinding, uniformBuffer_, 0, sizeof(FrameBlock));
}

void GlRenderer::drawBatches(const std::vector<DrawBatch>& batches, bool withMaterials, bool shadows,
                             std::size_t firstDrawBlock) {
    litInUse_ = -1;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const DrawBatch& batch = batches[i];
        const Mesh& mesh = **batch.mesh;
        if (batch.submesh >= mesh.submeshCount()) continue;
        const Submesh sub = mesh.submesh(batch.submesh);
        if (sub.indexCount == 0) continue;
        const GpuMesh& gpu = meshFor(*batch.mesh);
        glBindVertexArray(gpu.vao);
        bindInstances(batch.firstInstance);
        if (withMaterials) {
            const Material& mat = *batch.material;
            const GLuint texture = textureFor(mat.mainTexture);
            const int variant = (texture ? kTextured : 0) | (shadows ? kShadowed : 0);
            useLit(variant);
            glBindBufferRange(GL_UNIFORM_BUFFER, kDrawBlockBinding, uniformBuffer_,
                              static_cast<GLintptr>(drawBlockOffset(firstDrawBlock + i)), sizeof(DrawBlock));
            if (texture) glBindTexture(GL_TEXTURE_2D, texture);
            ++stats_.drawCalls;
            stats_.instances += batch.instanceCount;
            stats_.triangles += static_cast<std::size_t>(sub.indexCount / 3) * batch.instanceCount;
        } else {
            ++stats_.shadowDrawCalls;
        }
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<std::size_t>(sub.firstIndex) * 4),
                                static_cast<GLsizei>(batch.instanceCount));
    }
    glBindVertexArray(0);
}

void GlRenderer::drawLines(const std::vector<LineSegment>& lines) {
    if (lines.empty()) return;
    if (linesProgram_ == Built::Not) {
        const std::string error = buildWithFrame(lines_, "lines", kLineVertex, kLineFragment);
        assert(error.empty() && "the lines program should build where the others did");
        linesProgram_ = error.empty() ? Built::Yes : Built::Failed;
        GlProgram::releaseCompiler();
    }
    if (linesProgram_ != Built::Yes) return;
    lineData_.clear();
    for (const LineSegment& l : lines) {
        for (const glm::vec3& p : {l.from, l.to})
            lineData_.insert(lineData_.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    }
    glUseProgram(lines_.id());
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineData_.size() * sizeof(float)), lineData_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
    glBindVertexArray(0);
    ++stats_.drawCalls;
}

void GlRenderer::render(const RenderScene& scene, const RenderSettings& settings, int width, int height) {
    stats_ = {};
    if (++frame_ % 300 == 0) freeUnused();
    width = std::max(width, 1);
    height = std::max(height, 1);
    GLint target = 0;  // the caller's framebuffer: the window's, or a screenshot's
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const float scale = std::clamp(settings.renderScale, 0.25f, 1.0f);
    const bool scaled = scale < 0.999f;
    const int sceneWidth = scaled ? std::max(1, static_cast<int>(std::lround(width * scale))) : width;
    const int sceneHeight = scaled ? std::max(1, static_cast<int>(std::lround(height * scale))) : height;
    ensureSceneTarget(sceneWidth, sceneHeight, width, height);
    if (scaled != nearestTexels_) {
        nearestTexels_ = scaled;
        for (const auto& [key, t] : textures_) setFilter(t);
    }
    const GLuint sceneTarget = sceneFbo_;
    const CameraView& camera = scene.camera;
    const glm::mat4 view = camera.view();
    const glm::mat4 projection = camera.projection(static_cast<float>(width) / static_cast<float>(height));
    const glm::mat4 viewProjection = projection * view;
    const glm::vec3 toSun = -glm::normalize(scene.sun.direction);

    // The sun's shadow box: a square around the stretch of ground in front of the camera, deep enough
    // to catch tall buildings between it and the sun. It stays put until the camera has gone a fifth
    // of the way to its edge (it is a quarter wider than the stretch it must cover), so the still
    // casters' map drawn for it can be reused frame after frame.
    glm::mat4 lightViewProjection(1.0f);
    const bool shadows = settings.shadows && settings.shadowMapSize > 0 && settings.shadowDistance > 0.0f &&
                         shadowProgramsReady();
    std::optional<Frustum> shadowBox;
    float texelWorld = 0.0f;
    bool boxMoved = false;
    if (shadows) {
        const int mapSize = std::clamp(settings.shadowMapSize, 256, 8192);
        ensureShadowMap(mapSize);
        const float reach = settings.shadowDistance * 0.55f;
        const float radius = reach * 1.25f;
        glm::vec3 flatForward = camera.forward();
        flatForward.y = 0.0f;
        if (glm::length(flatForward) < 1e-3f) flatForward = glm::vec3(0, 0, 1);
        glm::vec3 focus = camera.position + glm::normalize(flatForward) * (reach * 0.8f);
        focus.y = scene.groundHeight;  // the box is a column along the light: centre it where shadows land
        boxMoved = !stillShadowsValid_ || glm::length(focus - shadowAnchor_) > reach * 0.2f ||
                   toSun != shadowAnchorSun_ || radius != shadowAnchorRadius_;
        if (boxMoved) {
            shadowAnchor_ = focus;
            shadowAnchorSun_ = toSun;
            shadowAnchorRadius_ = radius;
        }
        const float depth = radius + 200.0f;
        const glm::vec3 up = std::abs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::mat4 lightView = glm::lookAtLH(shadowAnchor_ + toSun * depth, shadowAnchor_, up);
        const glm::mat4 lightProjection =
            glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, depth * 2.0f);
        lightViewProjection = lightProjection * lightView;
        shadowBox.emplace(lightViewProjection);
        texelWorld = 2.0f * radius / static_cast<float>(mapSize);
    }

    const FrameBatches& batches = batcher_.build(scene, settings, Frustum(viewProjection), shadowBox);
    const std::vector<InstanceData>& instances = batcher_.instances();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)),
                 instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);

    // The frame's uniforms for every program of the 3D pass, and each lit draw's material.
    FrameBlock frame;
    frame.viewProjection = viewProjection;
    frame.shadowMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                         glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)) * lightViewProjection;
    frame.lightViewProjection = lightViewProjection;
    glm::mat4 rotationOnly = view;
    rotationOnly[3] = glm::vec4(0, 0, 0, 1);
    frame.inverseViewRotationProjection = glm::inverse(projection * rotationOnly);
    // Fog from its start to its end along the camera's axis: (dot(p - eye, forward) - start) / span.
    const float fogSpan = std::max(scene.fog.end - scene.fog.start, 0.001f);
    const glm::vec3 fogAxis = glm::normalize(camera.forward()) / fogSpan;
    frame.fogPlane = glm::vec4(fogAxis, -glm::dot(camera.position, fogAxis) - scene.fog.start / fogSpan);
    frame.toSun = toSun;
    frame.shadowNormalOffset = texelWorld * 1.5f;
    frame.sunColor = scene.sun.color;
    frame.ambient = scene.ambient;
    writeUniforms(frame, batches);
    for (int v = 0; v < kLitVariants; ++v) {
        if ((v & kShadowed) && !shadows) continue;
        glUseProgram(lit_[v].id());
        glUniform3fv(litFogColor_[v], 1, glm::value_ptr(scene.fog.color));
    }

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the world is left-handed: outward faces wind clockwise on screen
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    GLuint shadowTexture = 0;
    if (shadows) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(shadow_.id());
        glViewport(0, 0, shadowMapSize_, shadowMapSize_);
        if (boxMoved || batches.stillCastersKey != stillCastersKey_) {
            glBindFramebuffer(GL_FRAMEBUFFER, stillShadows_.fbo);
            glClear(GL_DEPTH_BUFFER_BIT);
            drawBatches(batches.shadowCasters, false);
            stillCastersKey_ = batches.stillCastersKey;
            stillShadowsValid_ = true;
            stats_.stillShadowsDrawn = true;
        }
        shadowTexture = stillShadows_.texture;
        if (!batches.movingCasters.empty()) {
            // The frame's map: the still shadows copied (the same format and size: a plain copy), the
            // moving things drawn over them.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, stillShadows_.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frameShadows_.fbo);
            glBlitFramebuffer(0, 0, shadowMapSize_, shadowMapSize_, 0, 0, shadowMapSize_, shadowMapSize_,
                              GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, frameShadows_.fbo);
            drawBatches(batches.movingCasters, false);
            shadowTexture = frameShadows_.texture;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    glViewport(0, 0, sceneWidth, sceneHeight);
    glClearColor(scene.fog.color.r, scene.fog.color.g, scene.fog.color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (shadows) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
    }
    // Unit 0 stays active while drawing: pictures are uploaded and bound there.
    glActiveTexture(GL_TEXTURE0);
    drawBatches(batches.opaque, true, shadows);

    // Sky after the opaque world, at the far plane: only the pixels nothing covered are filled.
    glDepthMask(GL_FALSE);
    glUseProgram(sky_.id());
    litInUse_ = -1;
    glUniform3fv(sky_.uniform("uSkyColor"), 1, glm::value_ptr(scene.skyColor));
    glUniform3fv(sky_.uniform("uHorizonColor"), 1, glm::value_ptr(scene.fog.color));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);

    if (!batches.translucent.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);  // rings and glass are seen from inside too
        drawBatches(batches.translucent, true, shadows, batches.opaque.size());
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    if (settings.showDebugLines) drawLines(scene.debugLines);
    if (settings.showGizmos) drawLines(scene.gizmoLines);
    glActiveTexture(GL_TEXTURE0);

    // The 3D image onto the target, stretched bilinearly when it is smaller.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(stretch_.id());
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

PixelImage GlRenderer::screenshot(int width, int height) {
    PixelImage image(std::max(width, 0), std::max(height, 0));
    if (image.empty()) return image;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels().data());
    image.flipVertically();
    for (std::size_t i = 3; i < image.pixels().size(); i += 4) image.pixels()[i] = 255;
    return image;
}

}  // namespace binrun
