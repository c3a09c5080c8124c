// The engine's renderer objects on the device: textures, shaders and static buffers.
#include "renderer/Renderer.h"

// Not built yet: every creation fails, so the engine keeps its objects empty.
bool Renderer::CreateBuffer(IRendererBuffer*) { return false; }

void Renderer::ReleaseBuffer(IRendererBuffer*) {}

bool Renderer::CreateTexture(ITexture*) { return false; }

bool Renderer::ReleaseTexture(ITexture*) { return false; }

bool Renderer::CreateTextureFromMemory(ITexture*, const void*, int) { return false; }

void* Renderer::LockTexture(ITexture*) { return nullptr; }

void Renderer::UnlockTexture(ITexture*) {}

bool Renderer::CheckShader(IShader*) { return false; }

bool Renderer::CreateVertexShader(IShader*, const char*, int) { return false; }

bool Renderer::CreatePixelShader(IShader*, const char*, int) { return false; }

bool Renderer::ReleaseShader(IShader*) { return false; }
