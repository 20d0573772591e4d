// The bare program the game's frame rate is measured against: SDL2 and OpenGL ES 3.0 with nothing of
// the game's engine, drawing 2,000 lit, instanced, slowly turning cubes (a sun, ambient light and
// fog, as the game lights its city) under a clear sky colour and one Dear ImGui window over them, at
// 1280x720. It measures as bench/game_frame_bench.cpp measures the game: after a warm-up, each frame
// is the update, the 3D pass, the UI and the present (with SDL's offscreen driver, where llvmpipe does
// its drawing, a wait for the frame before: one frame in flight), and fps is the frames over their wall
// time. It prints
// one JSON line: fps, frames, milliseconds a frame and the process's peak resident memory.
//
//   SDL_VIDEODRIVER=offscreen build/release/binrun_reference [--frames N] [--warmup N] [--cubes N]
//                                                              [--screenshot FILE.png]
//   tools/fps_pair.py runs it beside the game's GameFrame benchmark.

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <stb/stb_image_write.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamera;
out vec3 vNormal;
out vec4 vColor;
out vec3 vFromCamera;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vNormal = mat3(aModel) * aNormal;
    vColor = aColor;
    vFromCamera = world.xyz - uCamera;
    gl_Position = uViewProj * world;
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
in vec3 vFromCamera;
uniform vec3 uToSun;
uniform vec3 uFog;
out vec4 fragColor;
void main() {
    float sun = max(dot(normalize(vNormal), uToSun), 0.0);
    vec3 lit = vColor.rgb * (0.45 + 0.7 * sun);
    float fog = clamp((length(vFromCamera) - 60.0) / 240.0, 0.0, 1.0);
    fragColor = vec4(mix(lit, uFog, fog), 1.0);
}
)";

struct Instance {
    glm::mat4 model;
    glm::vec4 color;
};

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "reference: shader does not compile: %s\n", log);
        std::exit(1);
    }
    return shader;
}

GLuint link(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "reference: shader program does not link\n");
        std::exit(1);
    }
    return program;
}

// A unit cube, one normal per face: 24 vertices of position and normal, 36 indices.
void cubeMesh(std::vector<float>& vertices, std::vector<GLushort>& indices) {
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : faces) {
        const glm::vec3 n(f[0], f[1], f[2]);
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const auto base = static_cast<GLushort>(vertices.size() / 6);
        for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            const glm::vec3 p = 0.5f * (n + static_cast<float>(a) * u + static_cast<float>(b) * v);
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        // Counter-clockwise seen from outside whichever way u x v turns.
        const bool ccw = glm::dot(glm::cross(u, v), n) > 0.0f;
        const GLushort quad[6] = {0, 1, 2, 0, 2, 3};
        const GLushort flip[6] = {0, 2, 1, 0, 3, 2};
        for (GLushort i : ccw ? quad : flip) indices.push_back(static_cast<GLushort>(base + i));
    }
}

long peakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const char* argument(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return nullptr;
}

int intArgument(int argc, char** argv, const char* name, int fallback) {
    const char* value = argument(argc, argv, name);
    return value ? std::max(1, std::atoi(value)) : fallback;
}

// The last frame as a PNG, top row first (GL reads bottom up).
void writeScreenshot(const char* path) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path, kWidth, kHeight, 4, pixels.data(), kWidth * 4))
        std::fprintf(stderr, "reference: cannot write %s\n", path);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = intArgument(argc, argv, "--frames", 300);
    const int warmup = intArgument(argc, argv, "--warmup", 60);
    const int cubes = intArgument(argc, argv, "--cubes", 2000);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "reference: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("Bin Run reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "reference: cannot open an OpenGL ES 3.0 window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;

    // The cube and the instances: a 50 x 40 grid of 1 to 2 m cubes, 4 m apart, in muted colours.
    std::vector<float> vertices;
    std::vector<GLushort> indices;
    cubeMesh(vertices, indices);
    GLuint vao = 0, vbo = 0, ibo = 0, instanceBuffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (int column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(2 + column);
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(column * sizeof(glm::vec4)));
        glVertexAttribDivisor(2 + column, 1);
    }
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(sizeof(glm::mat4)));
    glVertexAttribDivisor(6, 1);

    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const glm::vec4 palette[5] = {{0.85f, 0.78f, 0.62f, 1},
                                  {0.72f, 0.42f, 0.36f, 1},
                                  {0.55f, 0.70f, 0.85f, 1},
                                  {0.60f, 0.80f, 0.68f, 1},
                                  {0.92f, 0.90f, 0.80f, 1}};
    struct Cube {
        glm::vec3 position;
        float size, angle, speed;
        glm::vec4 color;
    };
    std::vector<Cube> field;
    for (int i = 0; i < cubes; ++i) {
        const float size = 1.0f + unit(random);
        field.push_back({{(static_cast<float>(i % 50) - 24.5f) * 4.0f, size * 0.5f,
                          (static_cast<float>(i / 50) - 19.5f) * 4.0f},
                         size,
                         6.28f * unit(random),
                         0.2f + 0.6f * unit(random),
                         palette[i % 5]});
    }
    std::vector<Instance> instances(field.size());

    const GLuint program = link(kVertexShader, kFragmentShader);
    const GLint viewProjAt = glGetUniformLocation(program, "uViewProj");
    const GLint cameraAt = glGetUniformLocation(program, "uCamera");
    const GLint toSunAt = glGetUniformLocation(program, "uToSun");
    const GLint fogAt = glGetUniformLocation(program, "uFog");
    const glm::vec3 sky(0.78f, 0.86f, 0.93f);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(kWidth, kHeight);
    ImGui_ImplOpenGL3_Init("#version 300 es");

    using Clock = std::chrono::steady_clock;
    Clock::time_point start{};
    float time = 0.0f;
    float lastMs = 0.0f;
    GLsync inFlight = nullptr;  // the last presented frame's fence
    for (int frame = 0; frame < warmup + frames; ++frame) {
        if (frame == warmup) start = Clock::now();
        const Clock::time_point frameStart = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        time += 1.0f / 60.0f;

        // Update: every cube turns, so the instance data is new each frame as in a game.
        for (std::size_t i = 0; i < field.size(); ++i) {
            const Cube& c = field[i];
            glm::mat4 m = glm::translate(glm::mat4(1.0f), c.position);
            m = glm::rotate(m, c.angle + c.speed * time, glm::vec3(0, 1, 0));
            instances[i] = {glm::scale(m, glm::vec3(c.size)), c.color};
        }
        // A camera circling slowly 15 m up, looking over the field.
        const glm::vec3 eye(40.0f * std::sin(time * 0.1f), 15.0f, 40.0f * std::cos(time * 0.1f));
        const glm::mat4 viewProj =
            glm::perspective(glm::radians(60.0f), static_cast<float>(kWidth) / kHeight, 0.3f, 400.0f) *
            glm::lookAt(eye, glm::vec3(0, 2, 0), glm::vec3(0, 1, 0));

        // The 3D pass.
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(sky.r, sky.g, sky.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glUseProgram(program);
        glUniformMatrix4fv(viewProjAt, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(cameraAt, 1, glm::value_ptr(eye));
        const glm::vec3 toSun = glm::normalize(glm::vec3(0.4f, 0.8f, 0.3f));
        glUniform3fv(toSunAt, 1, glm::value_ptr(toSun));
        glUniform3fv(fogAt, 1, glm::value_ptr(sky));
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                                nullptr, static_cast<GLsizei>(instances.size()));
        glBindVertexArray(0);

        // The UI: one window with a few lines and widgets.
        io.DeltaTime = 1.0f / 60.0f;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::SetNextWindowSize(ImVec2(320, 150));
        ImGui::Begin("Reference");
        ImGui::Text("%d cubes, frame %d", cubes, frame);
        ImGui::Text("last frame %.2f ms", lastMs);
        float progress = static_cast<float>(frame) / static_cast<float>(warmup + frames);
        ImGui::ProgressBar(progress);
        ImGui::Button("A button");
        ImGui::End();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        const char* shot = argument(argc, argv, "--screenshot");
        if (shot && frame + 1 == warmup + frames) writeScreenshot(shot);
        // Present as the game does: the offscreen driver swaps at once, so wait for the frame before
        // this one (one frame in flight), then flush this one.
        if (offscreen) {
            if (inFlight) {
                while (glClientWaitSync(inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) ==
                       GL_TIMEOUT_EXPIRED) {
                }
                glDeleteSync(inFlight);
            }
            inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            glFlush();
        }
        SDL_GL_SwapWindow(window);
        lastMs = std::chrono::duration<float, std::milli>(Clock::now() - frameStart).count();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "{\"program\": \"reference\", \"fps\": %.2f, \"frames\": %d, \"ms_per_frame\": %.3f, "
        "\"cubes\": %d, \"width\": %d, \"height\": %d, \"peak_rss_mib\": %.1f}\n",
        frames / seconds, frames, 1000.0 * seconds / frames, cubes, kWidth, kHeight,
        static_cast<double>(peakRssKib()) / 1024.0);

    if (inFlight) glDeleteSync(inFlight);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
