#pragma once
// Draws Dear ImGui's draw lists with OpenGL ES 3.0: all the frame's vertices and indices in one upload
// into buffers that only grow, one program, the texture and scissor changed only where a command needs
// it. Its own in place of ImGui's sample backend so that the UI's quads reach llvmpipe the way its fast
// rectangle path wants them: a highp shader (the backend's mediump one runs in half floats, which that
// path refuses) that only multiplies the vertex colour by the picture. Needs a current GL context.

#include <GLES3/gl3.h>

#include <string>

#include "platform/render/gl/gl_program.h"

struct ImDrawData;

namespace binrun {

class ImGuiGlDrawer {
  public:
    ImGuiGlDrawer() = default;
    ~ImGuiGlDrawer();
    ImGuiGlDrawer(const ImGuiGlDrawer&) = delete;
    ImGuiGlDrawer& operator=(const ImGuiGlDrawer&) = delete;

    // Compiles the shader; what failed, or empty.
    std::string init();
    // Draws over the current framebuffer of `width` x `height` pixels (ImGui's display size).
    void draw(const ImDrawData& data, int width, int height);

  private:
    GlProgram program_;
    GLint scale_ = -1;
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0;
    GLsizeiptr vertexBytes_ = 0, indexBytes_ = 0;  // what the buffers hold room for
};

}  // namespace binrun
