// The cost of 10 000 sprite-sized quads per frame (one material: a texture, alpha blending)
// drawn one surface at a time through IRenderer::Draw, against the same quads drawn by a
// minimal hand-written OpenGL loop (stream six vertices, draw) in the same context, in the
// same run. Also checks that steady frames build no programs and allocate nothing.
//   draw_bench [frames]   (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise)
#include <SDL.h>
#include <epoxy/gl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>
#include "IMaterial.h"
#include "IRendererObjects.h"
#include "ISurface.h"
#include "launcher/VideoWindow.h"
#include "platform/DrawPipeline.h"
#include "renderer/Renderer.h"

// Counts heap allocations, to show that steady frames make none.
static long g_allocations = 0;
void* operator new(size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kQuads = 10000;
constexpr int kWidth = 1024, kHeight = 768;

struct Texture : ITexture {
    bool Create(IRenderer*) override { return false; }
    void Release(IRenderer*) override {}
    bool IsCreated() const override { return render_info != nullptr; }
};

struct Layer : ILayer {
    ITexture* texture = nullptr;
    ITexture* GetTexture(int) const override { return texture; }
    int GetTextureCount() const override { return 1; }
    int GetWidth() const override { return 16; }
    int GetHeight() const override { return 16; }
};

struct Material : IMaterial {
    Layer layer;
    IShader* GetShader() const override { return nullptr; }
    ILayer* GetLayer(int i) const override { return i == 0 ? const_cast<Layer*>(&layer) : nullptr; }
    int GetLayerCount() const override { return 1; }
    int width() const override { return 16; }
    int height() const override { return 16; }
};

struct Quad : ISurface {
    vertex_t vertices[6];
    const IMaterial* material = nullptr;
    vertex_t* GetVertices() const override { return const_cast<vertex_t*>(vertices); }
    const std::uint16_t* GetIndices() const override { return nullptr; }
    IRendererBuffer* GetVertexBuffer() const override { return nullptr; }
    IRendererBuffer* GetIndexBuffer() const override { return nullptr; }
    int GetVertexCount() const override { return 6; }
    int GetIndexCount() const override { return 0; }
    const IMaterial* GetMaterial() const override { return material; }
    ITexture* GetLightmap() const override { return nullptr; }
    const math::Matrix* GetWorldMatrix() const override { return nullptr; }
};

void MakeQuads(std::vector<Quad>& quads, const IMaterial* material) {
    unsigned seed = 12345;
    auto next = [&] { return (seed = seed * 214013 + 2531011) >> 16 & 0x7FFF; };
    quads.resize(kQuads);
    for (Quad& q : quads) {
        q.material = material;
        const float x = float(next() % (kWidth - 16)) - 0.5f, y = float(next() % (kHeight - 16)) - 0.5f;
        const uint32 colour = 0xFF000000u | (next() << 9) | next();
        const float c[6][4] = {{0, 0, 0, 0}, {16, 0, 1, 0}, {16, 16, 1, 1}, {16, 16, 1, 1}, {0, 16, 0, 1}, {0, 0, 0, 0}};
        for (int i = 0; i < 6; ++i) {
            q.vertices[i].position = {x + c[i][0], y + c[i][1], 0.5f};
            q.vertices[i].uv0 = {c[i][2], c[i][3]};
            q.vertices[i].colour = colour;
        }
    }
}

// CPU time of this thread, so that other work on the machine does not count.
double ThreadMilliseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class Frame>
double MillisecondsPerFrame(int frames, Frame frame) {
    frame();
    frame();
    glFinish();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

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

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    VideoWindow window("draw_bench", {kWidth, kHeight}, false, false, false);
    Renderer* renderer = static_cast<Renderer*>(CreateRenderer());
    if (!renderer->Init(&window)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Texture texture;
    texture.width = texture.height = 16;
    texture.miplevels = 1;
    texture.format = 21;  // A8R8G8B8
    renderer->CreateTexture(&texture);
    std::vector<std::uint32_t> texels(256);
    for (int i = 0; i < 256; ++i) texels[size_t(i)] = ((i / 16 + i) & 1) ? 0xFFFFFFFF : 0x80FFFFFF;
    std::memcpy(renderer->LockTexture(&texture), texels.data(), texels.size() * 4);
    renderer->UnlockTexture(&texture);
    Material material;
    material.layer.texture = &texture;
    material.layer.src_blend = ILayer::SRCALPHA;
    material.layer.dst_blend = ILayer::INVSRCALPHA;
    material.depth_func = 0;
    material.cull = IMaterial::NONE;
    std::vector<Quad> quads;
    MakeQuads(quads, &material);

    // Through the renderer.
    renderer->SetTransform(0, projection);
    renderer->SetTransform(1, identity);
    DrawPipeline& pipeline = renderer->GetDevice()->GetDrawPipeline();
    int builds_after_first = -1;
    long allocations = 0;
    double submit_draw = 0, submit_hand = 0;
    int draws = 0;
    auto through_renderer = [&] {
        submit_draw = 0;
        pipeline.InvalidateState();  // the hand-written loop may have run in between
        const double ms = MillisecondsPerFrame(frames, [&] {
            renderer->BeginFrame();
            const long before = g_allocations;
            const double t0 = ThreadMilliseconds();
            for (Quad& q : quads) renderer->Draw(&q);
            submit_draw += ThreadMilliseconds() - t0;
            if (builds_after_first < 0)
                builds_after_first = pipeline.GetProgramBuilds();  // the first frame builds
            else
                allocations += g_allocations - before;
        });
        draws = renderer->GetInfo()->draw_count;
        submit_draw /= frames + 2;
        return ms;
    };

    // The hand-written loop: the same quads, each streamed and drawn on its own.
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection);
    glUniform1i(glGetUniformLocation(program, "image"), 15);
    int next = 0;
    auto by_hand_loop = [&] {
        submit_hand = 0;
        glBindVertexArray(vertex_array);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glUseProgram(program);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const double ms = MillisecondsPerFrame(frames, [&] {
            glClear(GL_COLOR_BUFFER_BIT);
            const double t0 = ThreadMilliseconds();
            for (Quad& q : quads) {
                GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
                if (next + 6 > 16384) {
                    next = 0;
                    access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
                }
                void* at = glMapBufferRange(GL_ARRAY_BUFFER, next * 64, 6 * 64, access);
                std::memcpy(at, q.vertices, sizeof q.vertices);
                glUnmapBuffer(GL_ARRAY_BUFFER);
                glDrawArrays(GL_TRIANGLES, next, 6);
                next += 6;
            }
            submit_hand += ThreadMilliseconds() - t0;
        });
        submit_hand /= frames + 2;
        return ms;
    };

    // Twice each, alternately: the driver warms its memory and code up over the first frames.
    through_renderer();
    by_hand_loop();
    const double through_draw = through_renderer();
    const int builds_at_end = pipeline.GetProgramBuilds();
    const double by_hand = by_hand_loop();

    std::printf("%d quads per frame, %d frames each\n", kQuads, frames);
    std::printf("  through IRenderer::Draw: %8.2f ms per frame (%d draw calls)\n", through_draw, draws);
    std::printf("  hand-written OpenGL:     %8.2f ms per frame\n", by_hand);
    std::printf("  ratio Draw / by hand:    %8.2f\n", through_draw / by_hand);
    std::printf("  CPU time of submitting:  %8.2f ms through Draw, %.2f ms by hand\n", submit_draw,
                submit_hand);
    std::printf("  after the first frame: %d programs built, %ld heap allocations\n",
                builds_at_end - builds_after_first, allocations);
    renderer->ReleaseTexture(&texture);
    delete renderer;
    return 0;
}
