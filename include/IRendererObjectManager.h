// The renderer objects (textures, shaders, buffers) that the engine keeps on the device.
#pragma once
#include "IObject.h"

struct IRenderer;

struct IRendererObjectManager : IObject {
    // One pass: objects only the manager still holds are released and dropped, the
    // others are created on the renderer when they are not yet.
    virtual void Update(IRenderer* renderer) = 0;
    // Releases every managed object on the device; they stay managed and are created
    // again when next needed.
    virtual void ReleaseAll(IRenderer* renderer) = 0;
};
