// An offscreen OpenGL 3.3 context with a Direct3D-shaped target (colour and depth-stencil in a
// framebuffer, top-left origin, depth 0..1), for tests of the drawing layer.
#pragma once
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "support/ColourNear.h"

class GlContext {
public:
    // Each step returns early on failure and leaves ready false. The attributes must be set before
    // the window and context are created to take effect.
    GlContext(int width, int height) : width(width), height(height) {
        // The final 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        context = SDL_GL_CreateContext(window);
        if (!context) return;
        SDL_GL_MakeCurrent(window, context);
        // Drawing goes to this framebuffer: an RGBA8 colour buffer and a 24-bit depth, 8-bit
        // stencil buffer, each width by height.
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(2, renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        // The upper-left origin makes framebuffer row 0 the top row, so Pixel's y counts down.
        // Clip depth 0..1 maps straight to the depth buffer.
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        glViewport(0, 0, width, height);
        ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // The GL objects exist only if a context was made, and deleting them needs that context.
    ~GlContext() {
        if (context) {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteRenderbuffers(2, renderbuffers);
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
    }

    // Clears colour (0xAARRGGBB), depth and stencil with every write mask open.
    void Clear(std::uint32_t colour, float depth = 1.0f, int stencil = 0) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glDisable(GL_SCISSOR_TEST);
        // For example, 0x80FF4000 clears to red 1.0, green 0.25, blue 0 and alpha 0.5. The masks
        // and scissor are opened first because glClear obeys them.
        glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                     (colour & 0xFF) / 255.0f, (colour >> 24) / 255.0f);
        glClearDepth(depth);
        glClearStencil(stencil);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // The pixel at (x, y), y down from the top, as 0xAARRGGBB.
    std::uint32_t Pixel(int x, int y) const {
        std::uint32_t p = 0;
        // With BGRA and the reversed packed type, blue fills bits 0..7 and alpha bits 24..31 on
        // any byte order, which gives 0xAARRGGBB.
        glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &p);
        return p;
    }

    int width, height;
    bool ready = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    unsigned framebuffer = 0;
    unsigned renderbuffers[2] = {};
};

using test::ColourNear;
