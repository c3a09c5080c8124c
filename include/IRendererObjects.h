// Renderer objects: engine-side records of device objects. The renderer creates the native
// object and writes its handle back into the record, so the members are part of the interface.
#pragma once
#include "IObject.h"

struct IRenderer;

struct IRendererObject : IObject {
    virtual bool Create(IRenderer* renderer) = 0;
    virtual void Release(IRenderer* renderer) = 0;
    virtual bool IsCreated() const = 0;
};

struct ITexture : IRendererObject {
    int width = 0;
    int height = 0;
    int miplevels = 0;          // 0: a full chain
    int format = 0;             // Direct3D format code; 0 takes the display format
    int pool = 1;               // Direct3D pool (managed)
    int usage = 0;              // Direct3D usage bits
    void* render_info = nullptr;  // native texture, written by the renderer
};

struct IShader : IRendererObject {
    void* vs_constants = nullptr;   // vertex shader constant table
    void* vertex_shader = nullptr;
    void* pixel_shader = nullptr;
    void* reserved = nullptr;       // not used by the renderer
    void* ps_constants = nullptr;   // pixel shader constant table
};

struct IRendererBuffer : IRendererObject {
    enum Type { Vertices = 1, Indices = 2 };

    int type = Vertices;          // vertex_t records or 16-bit indices
    void* render_info = nullptr;  // native buffer, written by the renderer

    virtual const void* GetData() const = 0;
    virtual int GetSize() const = 0;  // bytes
};
