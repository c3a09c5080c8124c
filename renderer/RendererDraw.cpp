// Drawing of the engine's surfaces, and the frame resources it needs (dynamic vertex and
// index buffers, the vertex declaration).
#include "renderer/Renderer.h"

// Not built yet: draws nothing.
void Renderer::Draw(ISurface*) {}

void Renderer::CreateDrawResources() {}

void Renderer::ReleaseDrawResources() {}

void Renderer::ResetDrawState() {}
