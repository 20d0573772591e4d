#pragma once
// Draws a RenderScene with OpenGL ES 3.0: a sky that pales into the fog, one shadow map for the sun
// (read with one hardware PCF tap, following the camera), lit and fogged instanced meshes, translucent
// surfaces, particles, debug lines and gizmos. The 3D pass goes to a framebuffer of its own (the render
// scale's fraction of the size, with its own depth) and is then stretched bilinearly (copied at a scale
// of 1) onto the target, so the UI drawn after it stays sharp and the target needs no depth buffer. Meshes
// and textures are uploaded the first time they are drawn and freed once their last handle is gone. Needs a
// current GLES 3.0 context for its whole life.

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/draw_batcher.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/gl_uniform_blocks.h"
#include "platform/render/pixel_image.h"
#include "platform/render/render_scene.h"
#include "platform/render/render_settings.h"

namespace binrun {

struct RenderStats {
    int drawCalls = 0;  // main pass, lines included
    int shadowDrawCalls = 0;
    int programChanges = 0;          // lit variants switched between draws in the main pass
    bool stillShadowsDrawn = false;  // the still casters' shadow map was drawn anew this frame
    std::size_t instances = 0;       // instances drawn in the main pass
    std::size_t triangles = 0;       // triangles drawn in the main pass
};

class GlRenderer;

struct GlRendererCreate {
    std::unique_ptr<GlRenderer> renderer;  // none on failure
    std::string error;
};

class GlRenderer {
  public:
    // Compiles the shaders; a driver that refuses them gives a message instead of a renderer.
    static GlRendererCreate create();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws one frame into the current framebuffer, `width` x `height` pixels, and leaves that
    // framebuffer bound with a full-size viewport for the UI.
    void render(const RenderScene& scene, const RenderSettings& settings, int width, int height);
    const RenderStats& stats() const { return stats_; }

    // The current framebuffer's pixels after drawing (call before presenting), top row first, opaque.
    static PixelImage screenshot(int width, int height);

  private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        GLuint vao = 0, vertices = 0, indices = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture> source;
        GLuint id = 0;
        bool smooth = true;  // mipmapped and filtered, or nearest pixels
    };
    // The lit shader's variants: kTextured and kShadowed combined.
    static constexpr int kTextured = 1, kShadowed = 2, kLitVariants = 4;

    GlRenderer() = default;
    std::string init();
    const GpuMesh& meshFor(const MeshHandle& mesh);
    GLuint textureFor(const TextureHandle& texture);
    void setFilter(const GpuTexture& texture);  // binds it to the active unit
    void freeUnused();
    void ensureShadowMap(int size);
    void ensureSceneTarget(int width, int height, int targetWidth, int targetHeight);
    void bindInstances(std::uint32_t firstInstance);
    // The frame's uniform buffer: the frame's block, then one draw block for each opaque batch and
    // then each translucent one, each at the driver's alignment for a bound range.
    void writeUniforms(const FrameBlock& frame, const FrameBatches& batches);
    std::size_t drawBlockOffset(std::size_t index) const;
    // Draws with the lit variant each material needs (`shadows` adds the shadowed ones), the batches'
    // draw blocks from `firstDrawBlock` on; or for the shadow map with whatever program is bound
    // when `withMaterials` is false.
    void drawBatches(const std::vector<DrawBatch>& batches, bool withMaterials, bool shadows = false,
                     std::size_t firstDrawBlock = 0);
    void drawLines(const std::vector<LineSegment>& lines);

    std::string buildLit(int variant);
    void useLit(int variant);
    bool shadowProgramsReady();  // builds the shadowed lit variants and the depth pass on first use

    GlProgram lit_[kLitVariants];
    GLint litFogColor_[kLitVariants] = {-1, -1, -1, -1};  // the fragment shader's one plain uniform
    int litInUse_ = -1;
    GlProgram shadow_, sky_, lines_, stretch_;
    enum class Built { Not, Yes, Failed };
    Built shadowPrograms_ = Built::Not, linesProgram_ = Built::Not;
    GLuint instanceBuffer_ = 0;
    GLuint uniformBuffer_ = 0;  // the frame's blocks, stored anew each frame
    std::vector<unsigned char> uniformData_;
    std::size_t blockAlignment_ = 256;  // GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT
    GLuint lineBuffer_ = 0, lineVao_ = 0, emptyVao_ = 0;
    // A depth texture for the sun's shadows and the framebuffer that draws into it.
    struct ShadowTarget {
        GLuint texture = 0, fbo = 0;
    };
    void makeShadowTarget(ShadowTarget& target, int size);
    // The still casters' shadows, kept while the sun's box and the still casters stay the same; the
    // frame's map is a copy of it with the moving casters added.
    ShadowTarget stillShadows_, frameShadows_;
    int shadowMapSize_ = 0;
    bool stillShadowsValid_ = false;
    std::uint64_t stillCastersKey_ = 0;
    glm::vec3 shadowAnchor_{0.0f}, shadowAnchorSun_{0.0f};
    float shadowAnchorRadius_ = 0.0f;
    GLuint sceneColor_ = 0, sceneDepth_ = 0, sceneFbo_ = 0;  // the 3D pass's own target
    int sceneWidth_ = 0, sceneHeight_ = 0, stretchWidth_ = 0, stretchHeight_ = 0;
    bool bgraTargets_ = false;    // the 3D pass's target can be BGRA
    bool nearestTexels_ = false;  // smooth textures read nearest (the picture is stretched bilinearly)
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    DrawBatcher batcher_;
    std::vector<float> lineData_;
    RenderStats stats_;
    std::uint64_t frame_ = 0;
};

}  // namespace binrun
