/*
 * Implements the timing clocks, the sprite data and the hand-written OpenGL quad loop declared in
 * the header. The constructor builds one shader program, a streaming ring buffer with its vertex
 * array, a second vertex array for whole-frame uploads and a 16 by 16 texture on unit 15, then
 * restores the bindings it touched. Bind must come before any Draw or DrawAll: it saves the state
 * it is about to change into Kept and sets the loop's own. Unbind writes that saved state back.
 * Every call works on the OpenGL context current at the time, so all of them belong in the context
 * the constructor ran in.
 */
#include "bench/common/BenchSupport.h"
#include <epoxy/gl.h>
#include <cstring>
#include <ctime>

namespace bench {

namespace {

// 16 384 vertices of 64 bytes make a 1 MiB ring; it holds 2 730 whole quads, since 2 731 would
// need 16 386 vertices.
constexpr int kRingVertices = 16384;
// Every attribute offset in Attributes and every byte count given to glBufferData and
// glMapBufferRange is built on this, so it has to agree with the layout of vertex_t.
constexpr int kStride = 64;  // sizeof(vertex_t)

// The attribute names here are bound to locations 0, 1 and 2 in Program, matching the pointers set
// in Attributes.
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

// Compiles both stages and links them; the attribute locations are bound before glLinkProgram
// because bindings made after linking take effect only at the next link.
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

// Seconds and nanoseconds folded into one millisecond figure: 2 s and 500 000 ns give 2000.5.
double ThreadMilliseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ProcessMilliseconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::vector<std::uint32_t> CheckerTexels() {
    std::vector<std::uint32_t> texels(256);
    // Since i is 16 times the row plus the column, i / 16 + i has the parity of row plus column,
    // so neighbouring texels alternate: texel 17 (row 1, column 1) gives 18, even, and takes the
    // second value.
    for (int i = 0; i < 256; ++i) texels[size_t(i)] = ((i / 16 + i) & 1) ? 0xFFFFFFFF : 0x80FFFFFF;
    return texels;
}

std::vector<vertex_t> MakeQuadVertices(int quads, int width, int height) {
    // A fixed seed makes every run produce the same quads; each call yields 15 bits.
    unsigned seed = 12345;
    auto next = [&] { return (seed = seed * 214013 + 2531011) >> 16 & 0x7FFF; };
    std::vector<vertex_t> vertices(size_t(quads) * 6);
    for (int q = 0; q < quads; ++q) {
        // Taking the origin modulo width - 16 keeps the whole 16-pixel quad on screen; with width
        // 1024, x lies between -0.5 and 1007.5.
        const float x = float(next() % (width - 16)) - 0.5f, y = float(next() % (height - 16)) - 0.5f;
        // The two 15-bit draws overlap in bits 9 to 14, where they are ORed together; the top byte
        // is always all ones.
        const uint32 colour = 0xFF000000u | (next() << 9) | next();
        // Two triangles per quad, each row an x and y offset then u and v: (0,0),(16,0),(16,16)
        // and (16,16),(0,16),(0,0).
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

// Everything Bind changes, as it was before.
struct HandWrittenQuads::Kept {
    // Filled by Bind and read by Unbind only; allocated by the constructor and freed by the
    // destructor, so the header names no OpenGL types.
    GLint program = 0, vertex_array = 0, array_buffer = 0, active_texture = 0, texture15 = 0;
    GLint draw_framebuffer = 0, read_framebuffer = 0, viewport[4] = {};
    GLint blend_src_rgb = 0, blend_dst_rgb = 0, blend_src_alpha = 0, blend_dst_alpha = 0;
    GLint blend_equation_rgb = 0, blend_equation_alpha = 0;
    GLboolean blend = 0, depth = 0, cull = 0, stencil = 0, scissor = 0, colour_mask[4] = {};
    GLfloat clear_colour[4] = {};
};

namespace {

// A vertex array records the buffer bound to GL_ARRAY_BUFFER at each glVertexAttribPointer call,
// so the buffer is bound first; the whole-frame array is set up before its buffer has any storage,
// which DrawAll supplies later.
void Attributes(GLuint vertex_array, GLuint buffer) {
    glBindVertexArray(vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
    // A size of GL_BGRA reads the four colour bytes in blue, green, red, alpha order and requires
    // unsigned bytes normalised to 0..1, as given here.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(44));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(48));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
}

void Enable(GLenum cap, GLboolean on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

}  // namespace

HandWrittenQuads::HandWrittenQuads(const std::uint32_t* texels, int width, int height)
    : width(width), height(height), kept(new Kept) {
    // Column-major pixel-to-clip mapping with y flipped: pixel (0,0) goes to (-1,1), the top left,
    // and (width,height) to (1,-1).
    const float projection[16] = {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    GLint previous_array = 0, previous_buffer = 0, previous_program = 0, previous_unit = 0, previous_image = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous_array);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous_buffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous_program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previous_unit);
    program = Program();
    glGenVertexArrays(1, &vertex_array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, kRingVertices * kStride, nullptr, GL_STREAM_DRAW);
    Attributes(vertex_array, buffer);
    glGenVertexArrays(1, &whole_array);
    glGenBuffers(1, &whole_buffer);
    Attributes(whole_array, whole_buffer);
    // A unit of its own, far from the ones the renderer uses.
    glGenTextures(1, &image);
    // The old unit-15 binding is read only after switching to that unit, since texture bindings
    // are kept per unit.
    glActiveTexture(GL_TEXTURE15);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_image);
    glBindTexture(GL_TEXTURE_2D, image);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection);
    glUniform1i(glGetUniformLocation(program, "image"), 15);
    // Restored while unit 15 is still active, and only then the active unit; swapping these two
    // lines would rebind the old texture on the wrong unit.
    glBindTexture(GL_TEXTURE_2D, GLuint(previous_image));
    glActiveTexture(GLenum(previous_unit));
    glUseProgram(GLuint(previous_program));
    glBindVertexArray(GLuint(previous_array));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previous_buffer));
}

// Deletes the names in whichever context is current, so this must run while the context that made
// them still exists.
HandWrittenQuads::~HandWrittenQuads() {
    glDeleteTextures(1, &image);
    glDeleteBuffers(1, &buffer);
    glDeleteBuffers(1, &whole_buffer);
    glDeleteVertexArrays(1, &vertex_array);
    glDeleteVertexArrays(1, &whole_array);
    glDeleteProgram(program);
    delete kept;
}

void HandWrittenQuads::Bind() {
    Kept& k = *kept;
    glGetIntegerv(GL_CURRENT_PROGRAM, &k.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &k.vertex_array);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &k.array_buffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &k.active_texture);
    // Unit 15 is made active before its binding is read, and it stays active through the draws so
    // that the image bound below lands on it.
    glActiveTexture(GL_TEXTURE15);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &k.texture15);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &k.draw_framebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &k.read_framebuffer);
    glGetIntegerv(GL_VIEWPORT, k.viewport);
    glGetIntegerv(GL_BLEND_SRC_RGB, &k.blend_src_rgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &k.blend_dst_rgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &k.blend_src_alpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &k.blend_dst_alpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &k.blend_equation_rgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &k.blend_equation_alpha);
    k.blend = glIsEnabled(GL_BLEND);
    k.depth = glIsEnabled(GL_DEPTH_TEST);
    k.cull = glIsEnabled(GL_CULL_FACE);
    k.stencil = glIsEnabled(GL_STENCIL_TEST);
    k.scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetBooleanv(GL_COLOR_WRITEMASK, k.colour_mask);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, k.clear_colour);

    glBindTexture(GL_TEXTURE_2D, image);
    // Binding GL_FRAMEBUFFER sets both the draw and the read target, which is why both were saved
    // and Unbind restores them separately.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);  // the window's own, as a hand-written loop draws
    glViewport(0, 0, width, height);
    glUseProgram(program);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
}

void HandWrittenQuads::Unbind() {
    const Kept& k = *kept;
    // As in the constructor, unit 15's texture goes back before the active unit is changed.
    glBindTexture(GL_TEXTURE_2D, GLuint(k.texture15));
    glActiveTexture(GLenum(k.active_texture));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(k.draw_framebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(k.read_framebuffer));
    glViewport(k.viewport[0], k.viewport[1], k.viewport[2], k.viewport[3]);
    glUseProgram(GLuint(k.program));
    glBindVertexArray(GLuint(k.vertex_array));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(k.array_buffer));
    // Restored with the separate forms because the saved source, destination and equation may
    // differ between colour and alpha, while Bind set them jointly.
    glBlendFuncSeparate(GLenum(k.blend_src_rgb), GLenum(k.blend_dst_rgb), GLenum(k.blend_src_alpha),
                        GLenum(k.blend_dst_alpha));
    glBlendEquationSeparate(GLenum(k.blend_equation_rgb), GLenum(k.blend_equation_alpha));
    Enable(GL_BLEND, k.blend);
    Enable(GL_DEPTH_TEST, k.depth);
    Enable(GL_CULL_FACE, k.cull);
    Enable(GL_STENCIL_TEST, k.stencil);
    Enable(GL_SCISSOR_TEST, k.scissor);
    glColorMask(k.colour_mask[0], k.colour_mask[1], k.colour_mask[2], k.colour_mask[3]);
    glClearColor(k.clear_colour[0], k.clear_colour[1], k.clear_colour[2], k.clear_colour[3]);
}

void HandWrittenQuads::Draw(const vertex_t* six_vertices) {
    // Unsynchronised appends, and a fresh buffer when the ring wraps, as a streaming
    // renderer would.
    glBindVertexArray(vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    // At next = 16 380, 16 386 exceeds the ring, so writing starts over at 0, and invalidating the
    // whole buffer lets the driver hand out new storage instead of waiting on draws still reading
    // the old; otherwise the unsynchronised map writes only past what earlier draws use.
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

void HandWrittenQuads::DrawAll(const vertex_t* vertices, int quads) {
    // A fresh store every frame (the driver renames it rather than wait for the last frame's
    // draw), filled in one copy and drawn with one call.
    glBindVertexArray(whole_array);
    glBindBuffer(GL_ARRAY_BUFFER, whole_buffer);
    // The byte count is quads × 6 × 64: 10 000 quads upload 3 840 000 bytes in one call.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads) * 6 * kStride, vertices, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, quads * 6);
}

}  // namespace bench
