/*
 * Lays all the lists of a frame end to end in one vertex and one index buffer, then walks the same
 * lists again in the same order to issue their commands. Both walks advance a pair of byte offsets
 * by the same amounts, which is how a command finds its data. `init` has to succeed before `draw`,
 * which sets up the rest of the GL state it relies on at each call.
 */
#include "platform/backend/desktop/imgui_gl_drawer.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

namespace binrun {
namespace {

// The colour goes out before the picture's coordinates: with the coordinates first, llvmpipe's fast
// path (Mesa 22.3) reads them from the wrong input and the pictures vanish (tested).
const char* kVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;  // pixels to clip space: 2 / width, -2 / height
out vec4 vColor;
out vec2 vUv;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition * uScale + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D uTexture;
in vec4 vColor;
in vec2 vUv;
out vec4 outColor;
void main() { outColor = vColor * texture(uTexture, vUv); }
)";

// Room for `bytes` in the buffer bound to `target`, growing it by half again when it is too small.
void reserve(GLenum target, GLsizeiptr bytes, GLsizeiptr& capacity) {
    // New storage drops what the buffer held, so this has to come before a frame's first upload.
    // From a capacity of 0, a need of 1000 bytes makes room for 1500; 1400 then fits, and 1600
    // grows it to 2400.
    if (bytes <= capacity) return;
    capacity = bytes + bytes / 2;
    glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
}

}  // namespace

std::string ImGuiGlDrawer::init() {
    // A failed build returns before any GL object is made, so the names stay 0 and the destructor
    // skips them.
    if (auto e = program_.build("ui", kVertex, kFragment); !e.empty()) return e;
    scale_ = program_.uniform("uScale");
    glUseProgram(program_.id());
    glUniform1i(program_.uniform("uTexture"), 0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    glBindVertexArray(vao_);
    // The vertex array remembers its index buffer but not the GL_ARRAY_BUFFER binding, so `draw`
    // binds only the vertices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBindVertexArray(0);
    return {};
}

ImGuiGlDrawer::~ImGuiGlDrawer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vertices_) glDeleteBuffers(1, &vertices_);
    if (indices_) glDeleteBuffers(1, &indices_);
}

void ImGuiGlDrawer::draw(const ImDrawData& data, int width, int height) {
    if (data.TotalVtxCount == 0 || width <= 0 || height <= 0) return;
    // Bound first, because the index buffer calls below reach `indices_` through it.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    reserve(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.TotalVtxCount * sizeof(ImDrawVert)), vertexBytes_);
    reserve(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.TotalIdxCount * sizeof(ImDrawIdx)),
            indexBytes_);
    GLintptr vertexAt = 0, indexAt = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        const auto vb = static_cast<GLsizeiptr>(list.VtxBuffer.Size * sizeof(ImDrawVert));
        const auto ib = static_cast<GLsizeiptr>(list.IdxBuffer.Size * sizeof(ImDrawIdx));
        glBufferSubData(GL_ARRAY_BUFFER, vertexAt, vb, list.VtxBuffer.Data);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, indexAt, ib, list.IdxBuffer.Data);
        vertexAt += vb;
        indexAt += ib;
    }

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own source factor so that an opaque target stays opaque: half-transparent over
    // 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glUseProgram(program_.id());
    // With the shader's offset of (-1, 1), x = 0 lands on -1 and x = width on 1, while y = 0 lands
    // on 1, the top, and y = height on -1.
    glUniform2f(scale_, 2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);

    GLuint boundTexture = 0;
    vertexAt = indexAt = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        // Each list's indices count from its own first vertex: the attributes start there.
        const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
        // Offsets into the bound vertex buffer, passed as pointers; `vertexAt` is captured by
        // reference and read at the call.
        const auto at = [&](std::size_t field) { return reinterpret_cast<const void*>(vertexAt + field); };
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ImDrawVert, pos)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(ImDrawVert, uv)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(ImDrawVert, col)));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;  // the painter sets no callbacks
            const ImVec2 clip0(cmd.ClipRect.x - data.DisplayPos.x, cmd.ClipRect.y - data.DisplayPos.y);
            const ImVec2 clip1(cmd.ClipRect.z - data.DisplayPos.x, cmd.ClipRect.w - data.DisplayPos.y);
            // A negative size would make glScissor fail and leave the previous command's rectangle
            // in force.
            if (clip1.x <= clip0.x || clip1.y <= clip0.y) continue;
            // GL counts scissor rows from the bottom, ImGui from the top: at height 600, a clip
            // from y 100 to 150 starts at row 450 and is 50 high.
            glScissor(static_cast<GLint>(clip0.x), static_cast<GLint>(static_cast<float>(height) - clip1.y),
                      static_cast<GLsizei>(clip1.x - clip0.x), static_cast<GLsizei>(clip1.y - clip0.y));
            const auto texture = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID()));
            if (texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, texture);
                boundTexture = texture;
            }
            // `IdxOffset` counts indices within the list: with 2-byte indices, a list at byte 1200
            // and an offset of 30 start at byte 1260.
            const auto first = static_cast<std::size_t>(indexAt) + cmd.IdxOffset * sizeof(ImDrawIdx);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(first));
        }
        // Advances even when every command of the list was skipped, since its data was uploaded
        // all the same.
        vertexAt += static_cast<GLintptr>(list.VtxBuffer.Size * sizeof(ImDrawVert));
        indexAt += static_cast<GLintptr>(list.IdxBuffer.Size * sizeof(ImDrawIdx));
    }
    // A scissor left on would also cut later clears down to the last command's rectangle.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace binrun
