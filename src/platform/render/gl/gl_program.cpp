/*
 * Compiles a vertex and a fragment shader, links them and stores the program only once linking has
 * succeeded, so a failed build leaves the earlier one usable. Each failure path deletes the GL
 * objects made so far and returns the driver's log. Building, replacing and destroying a program
 * all need the GL context current.
 */
#include "platform/render/gl/gl_program.h"

#include <vector>

namespace binrun {
namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating null; with no log, one zero byte still makes
    // data() a valid empty string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log.data();
}

// Returns 0 on failure and fills error; on success error is left untouched.
GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (id_) glDeleteProgram(id_);
        // Taking the id and zeroing the source leaves one owner, so the program is deleted once.
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

std::string GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource) {
    std::string error;
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return std::string(name) + " vertex shader: " + error;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        // The vertex shader compiled and no program owns it yet.
        glDeleteShader(vs);
        return std::string(name) + " fragment shader: " + error;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader still attached is only marked for deletion: the driver would keep both compiled
    // shaders (their IR) for as long as the program lives. The linked program needs neither.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        return std::string(name) + " link: " + log.data();
    }
    // Uniform locations and block bindings belong to the old program: look them up and set them
    // again after a rebuild.
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return {};
}

}  // namespace binrun
