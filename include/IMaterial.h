// A material and its texture layers as the renderer and the scene read them. The render-state
// members are read directly by the renderer, so their order and widths are fixed here. The
// numbers are Direct3D 9's, passed to the device unchanged.
#pragma once
#include <cstdint>
#include <string>
#include "IObject.h"

struct IShader;
struct ITexture;
struct ILayer;

struct IMaterial : IObject {
    enum Pass : int {
        Solid = 1, Alpha = 2, PlanarShadow = 3, VolumeShadow = 4, ShadowMap = 5, Texture = 6,
        Stencil1 = 7, Stencil2 = 8, Interface = 9  // Interface has no script name
    };
    enum CullFace { NONE = 1, FRONT = 2, BACK = 3 };
    enum Func { LESS = 2, EQUAL = 3, LESSEQUAL = 4, GREATER = 5, NOTEQUAL = 6, GREATEREQUAL = 7,
                ALWAYS = 8 };
    enum StencilOp { KEEP = 1, ZERO = 2, REPLACE = 3, INCREMENT = 7, DECREMENT = 8 };
    enum SurfaceFlags {
        NO_SHADOW = 1, NO_SOLID = 2, NO_BBOX = 4, NO_MULTITEXTURE = 8, NO_SOLID_BUT_ALPHA = 16,
        NO_LIGHT = 32, NO_ALIASING = 64
    };

    int cull = BACK;
    int pass = Solid;
    int alpha_func = 0;             // 0: no alpha test
    std::uint8_t alpha_ref = 0;     // scaled by the surface's alpha scale
    int stencil_func = 0;           // 0: no stencil test
    std::uint8_t stencil_ref = 0;
    int stencil_pass = KEEP;
    int stencil_fail = KEEP;
    int back_stencil_func = 0;      // 0: one-sided stencil
    std::uint8_t back_stencil_ref = 0;  // not used by the renderer
    int back_stencil_pass = KEEP;
    int back_stencil_fail = KEEP;
    int depth_func = LESSEQUAL;     // 0: no depth test
    bool depth_write = true;
    int flags = 0;                  // SurfaceFlags bits
    bool colour_write = true;
    std::string name;

    virtual IShader* GetShader() const = 0;       // null: fixed-function drawing
    virtual ILayer* GetLayer(int index) const = 0;
    virtual int GetLayerCount() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

struct ILayer : IObject {
    enum Addressing { REPEAT = 0, CLAMP = 1 };
    enum Type { DEFAULT = 0, LIGHTMAP = 1 };
    enum TcGen { VERTEX = 0, ENVIRONMENT = 1 };
    enum Blend {
        ZERO = 1, ONE = 2, SRCCOLOR = 3, INVSRCCOLOR = 4, SRCALPHA = 5, INVSRCALPHA = 6,
        DESTALPHA = 7, INVDESTALPHA = 8, DESTCOLOR = 9, INVDESTCOLOR = 10, SRCALPHASAT = 11,
        BOTHSRCALPHA = 12, BOTHINVSRCALPHA = 13
    };
    enum Filter { NONE = 0, POINT = 1, LINEAR = 2, ANISOTROPIC = 3, FLATCUBIC = 4,
                  GAUSSIANCUBIC = 5 };

    int addressing = CLAMP;
    int type = DEFAULT;
    int tcgen = VERTEX;             // stored; the renderer does not use it
    int src_blend = ONE;
    int dst_blend = ZERO;           // (ONE, ZERO): no blending
    int mag_filter = LINEAR;
    int min_filter = LINEAR;
    int mip_filter = NONE;          // stored; drawing uses no mip filter
    float fps = 0.0f;               // frame = floor(fps * surface time)

    // The texture of an animation frame (modulo the count), null without textures.
    virtual ITexture* GetTexture(int frame) const = 0;
    virtual int GetTextureCount() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};
