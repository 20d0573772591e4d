#pragma once
// A linked GLSL ES 3.00 program, made from vertex and fragment source; compile and link errors come back
// as a message with the driver's log.

#include <GLES3/gl3.h>

#include <string>

namespace binrun {

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    GlProgram& operator=(GlProgram&& other) noexcept;

    // Builds the program; returns an empty string on success, else what failed (`name` says which one).
    std::string build(const char* name, const char* vertexSource, const char* fragmentSource);

    // Tells the driver no program is to be built for now: Mesa then frees its GLSL compiler's tables
    // (the built-in functions, ~6 MiB of heap), made again by the next build. Call it after a batch
    // of builds, not after each one.
    static void releaseCompiler() { glReleaseShaderCompiler(); }

    GLuint id() const { return id_; }
    // The location of a uniform (-1 when the driver optimised it away; GL ignores -1).
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    // Reads the uniform block `name` from buffer binding point `binding` (a block the program does
    // not use is left alone).
    void bindBlock(const char* name, GLuint binding) const {
        const GLuint index = glGetUniformBlockIndex(id_, name);
        if (index != GL_INVALID_INDEX) glUniformBlockBinding(id_, index, binding);
    }

  private:
    GLuint id_ = 0;
};

}  // namespace binrun
