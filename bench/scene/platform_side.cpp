#include "platform_side.h"
#include <SDL.h>
#include <epoxy/gl.h>
#include <chrono>
#include <cstring>
#include "launcher/VideoWindow.h"
#include "renderer/Renderer.h"

namespace {

const char* kVertexSource = R"(#version 330 core
in vec3 position; in vec4 colour; in vec2 uv;
uniform mat4 projection;
out vec4 v_colour; out vec2 v_uv;
void main() { gl_Position = projection * vec4(position, 1.0); v_colour = colour; v_uv = uv; }
)";
const char* kFragmentSource = R"(#version 330 core
in vec4 v_colour; in vec2 v_uv;
uniform sampler2D image;
out vec4 colour;
void main() { colour = texture(image, v_uv) * v_colour; }
)";

GLuint Program() {
    auto stage = [](GLenum type, const char* text) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint p = glCreateProgram();
    glAttachShader(p, stage(GL_VERTEX_SHADER, kVertexSource));
    glAttachShader(p, stage(GL_FRAGMENT_SHADER, kFragmentSource));
    glBindAttribLocation(p, 0, "position");
    glBindAttribLocation(p, 1, "colour");
    glBindAttribLocation(p, 2, "uv");
    glLinkProgram(p);
    return p;
}

}  // namespace

bool OpenPlatform(Platform& platform, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform.window = new VideoWindow("scene_bench", {width, height}, false, false, false);
    platform.renderer = CreateRenderer();
    return platform.renderer->Init(platform.window);
}

void ClosePlatform(Platform& platform) {
    delete platform.renderer;
    delete platform.window;
}

void FinishDrawing() { glFinish(); }

double HandWrittenLoop(const vertex_t* vertices, int quads, const std::uint32_t* texels,
                       int frames, int width, int height, IWindow* window) {
    SDL_Window* sdl_window = static_cast<SDL_Window*>(window->GetHandle());
    const float projection[16] = {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    const GLuint program = Program();
    GLuint vertex_array = 0, buffer = 0, image = 0;
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 16384 * 64, nullptr, GL_STREAM_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 64, reinterpret_cast<void*>(44));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<void*>(48));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    glGenTextures(1, &image);
    glActiveTexture(GL_TEXTURE15);
    glBindTexture(GL_TEXTURE_2D, image);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection);
    glUniform1i(glGetUniformLocation(program, "image"), 15);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    int next = 0;
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int q = 0; q < quads; ++q) {
            GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
            if (next + 6 > 16384) {
                next = 0;
                access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
            }
            void* at = glMapBufferRange(GL_ARRAY_BUFFER, next * 64, 6 * 64, access);
            std::memcpy(at, vertices + 6 * q, 6 * sizeof(vertex_t));
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glDrawArrays(GL_TRIANGLES, next, 6);
            next += 6;
        }
        SDL_GL_SwapWindow(sdl_window);  // the scene's frame presents too
    };
    frame();
    frame();
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    glDeleteTextures(1, &image);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertex_array);
    glDeleteProgram(program);
    return ms / frames;
}
