#include "bench/common/BenchSupport.h"
#include <epoxy/gl.h>
#include <cstring>
#include <ctime>

namespace bench {

namespace {

constexpr int kRingVertices = 16384;
constexpr int kStride = 64;  // sizeof(vertex_t)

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

double ThreadMilliseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::vector<std::uint32_t> CheckerTexels() {
    std::vector<std::uint32_t> texels(256);
    for (int i = 0; i < 256; ++i) texels[size_t(i)] = ((i / 16 + i) & 1) ? 0xFFFFFFFF : 0x80FFFFFF;
    return texels;
}

std::vector<vertex_t> MakeQuadVertices(int quads, int width, int height) {
    unsigned seed = 12345;
    auto next = [&] { return (seed = seed * 214013 + 2531011) >> 16 & 0x7FFF; };
    std::vector<vertex_t> vertices(size_t(quads) * 6);
    for (int q = 0; q < quads; ++q) {
        const float x = float(next() % (width - 16)) - 0.5f, y = float(next() % (height - 16)) - 0.5f;
        const uint32 colour = 0xFF000000u | (next() << 9) | next();
        const float c[6][4] = {{0, 0, 0, 0}, {16, 0, 1, 0}, {16, 16, 1, 1}, {16, 16, 1, 1}, {0, 16, 0, 1}, {0, 0, 0, 0}};
        for (int i = 0; i < 6; ++i) {
            vertex_t& v = vertices[size_t(q) * 6 + size_t(i)];
            v.position = {x + c[i][0], y + c[i][1], 0.5f};
            v.uv0 = {c[i][2], c[i][3]};
            v.colour = colour;
        }
    }
    return vertices;
}

HandWrittenQuads::HandWrittenQuads(const std::uint32_t* texels, int width, int height) {
    const float projection[16] = {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    program = Program();
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, kRingVertices * kStride, nullptr, GL_STREAM_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(44));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(48));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    // A unit of its own, far from the ones the renderer uses.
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
}

HandWrittenQuads::~HandWrittenQuads() {
    glDeleteTextures(1, &image);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertex_array);
    glDeleteProgram(program);
}

void HandWrittenQuads::Bind() {
    glBindVertexArray(vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glUseProgram(program);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void HandWrittenQuads::Draw(const vertex_t* six_vertices) {
    // Unsynchronised appends, and a fresh buffer when the ring wraps, as a streaming
    // renderer would.
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (next + 6 > kRingVertices) {
        next = 0;
        access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    }
    void* at = glMapBufferRange(GL_ARRAY_BUFFER, next * kStride, 6 * kStride, access);
    std::memcpy(at, six_vertices, 6 * sizeof(vertex_t));
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glDrawArrays(GL_TRIANGLES, next, 6);
    next += 6;
}

HandWrittenBatch::HandWrittenBatch(const std::uint32_t* texels, int width, int height) {
    const float projection[16] = {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    program = Program();
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(44));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(48));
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
}

HandWrittenBatch::~HandWrittenBatch() {
    glDeleteTextures(1, &image);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertex_array);
    glDeleteProgram(program);
}

void HandWrittenBatch::Bind() {
    glBindVertexArray(vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glUseProgram(program);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void HandWrittenBatch::Draw(const vertex_t* vertices, int count) {
    // The buffer is orphaned and refilled each frame, so the driver never waits on the last.
    if (count > capacity)
        capacity = count;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity) * kStride, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * kStride, vertices);
    glDrawArrays(GL_TRIANGLES, 0, count);
}

}  // namespace bench
