// The launcher's side of the sprite benchmark's baseline, kept apart from the engine's headers.
#pragma once
#include <cstdint>

struct IWindow;

// Milliseconds per frame of moving the sprites and drawing them all in one streamed draw call
// with a minimal OpenGL program in the renderer's context, presenting each frame.
double HandWrittenSprites(const std::uint32_t* texels, int sprites, int frames, IWindow* window);
