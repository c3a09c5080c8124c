// The engine's renderer objects on the device: textures, shaders and static buffers, and
// the video memory they account.
#include <cstring>
#include <string>
#include "IRendererObjects.h"
#include "LogLevel.h"
#include "platform/D3DXShader.h"
#include "platform/D3DXTexture.h"
#include "platform/Direct3DBuffer9.h"
#include "platform/Direct3DShader9.h"
#include "platform/Direct3DTexture9.h"
#include "renderer/Renderer.h"

namespace {

constexpr DWORD kVertexFormat = 0x135E;

// Put in front of every vertex shader: the palette the engine sets for skinned models and
// the blend of up to three of its bones (the fourth is never used).
const char kSkinningHeader[] = R"(
float4x3 MatrixPalette[MATRIX_PALETTE_SIZE];

float4 vs_skin(in float4 position, in float4 blend_weights, in float4 blend_indices)
{
    int4 bones = D3DCOLORtoUBYTE4(blend_indices);
    float3 p = mul(position, MatrixPalette[bones.x]) * blend_weights.x;
    if (blend_weights.y > 0)
    {
        p += mul(position, MatrixPalette[bones.y]) * blend_weights.y;
        if (blend_weights.z > 0)
            p += mul(position, MatrixPalette[bones.z]) * blend_weights.z;
    }
    return float4(p, position.w);
}
)";

// Packs four characters into a DWORD with the first character in the lowest byte, the same order
// the device uses for its four-character formats, so `FourCC('D','X','T','1')` can be compared
// directly against a surface's `Format`.
constexpr DWORD FourCC(char a, char b, char c, char d) {
    return DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24);
}

// Texture level size in bytes: bits per pixel x width x height / 8.
int LevelBytes(DWORD format, UINT width, UINT height) {
    // Multiplies before dividing so formats under 8 bits per pixel still count. For example, a
    // 256x256 DXT1 level gives 4 x 65536 / 8 = 32768 bytes, and a 64x64 A8R8G8B8 level gives 32 x
    // 4096 / 8 = 16384. An unknown format gives 0.
    return int(TextureBitsPerPixel(format) * width * height / 8);
}

}  // namespace

// Maps a device format to its bits per pixel for memory accounting. Block-compressed formats
// report their average rate: DXT1 is 4 and DXT2 to DXT5 are 8. Any format not listed returns 0, so
// its levels add nothing to `vram_bytes` and subtract nothing on release.
int TextureBitsPerPixel(DWORD format) {
    switch (format) {
    case FourCC('D', 'X', 'T', '1'):
        return 4;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4:
    case FourCC('D', 'X', 'T', '2'): case FourCC('D', 'X', 'T', '3'):
    case FourCC('D', 'X', 'T', '4'): case FourCC('D', 'X', 'T', '5'):
        return 8;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2: case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8:
    case D3DFMT_V8U8: case D3DFMT_L6V5U5: case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1:
    case D3DFMT_D16: case D3DFMT_L16: case D3DFMT_INDEX16: case D3DFMT_R16F: case D3DFMT_CxV8U8:
    case FourCC('R', 'G', 'B', 'G'): case FourCC('G', 'R', 'G', 'B'):
        return 16;
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_G16R16:
    case D3DFMT_A2R10G10B10: case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8: case D3DFMT_V16U16:
    case D3DFMT_A2W10V10U10: case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: case D3DFMT_D32F_LOCKABLE: case D3DFMT_D24FS8: case D3DFMT_INDEX32:
    case D3DFMT_G16R16F: case D3DFMT_R32F: case FourCC('M', 'E', 'T', '1'):
    case FourCC('Y', 'U', 'Y', '2'): case FourCC('U', 'Y', 'V', 'Y'):
        return 32;
    case D3DFMT_A16B16G16R16: case D3DFMT_Q16W16V16U16: case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
        return 64;
    case D3DFMT_A32B32G32R32F:
        return 128;
    default:
        return 0;
    }
}

// Builds a managed, write-only vertex or index buffer of `GetSize()` bytes and fills it from
// `GetData()`. The size added to `vram_bytes` is the one the device reports through `GetDesc`,
// which stays 0 if that call fails. Any other buffer type returns false without touching
// `render_info`.
bool Renderer::CreateBuffer(IRendererBuffer* buffer) {
    if (!buffer || !device) return false;
    Direct3DBuffer9* made = nullptr;
    UINT described = 0;
    if (buffer->type == IRendererBuffer::Vertices) {
        Direct3DVertexBuffer9* vertices = nullptr;
        device->CreateVertexBuffer(UINT(buffer->GetSize()), D3DUSAGE_WRITEONLY, kVertexFormat,
                                   D3DPOOL_MANAGED, &vertices);
        D3DVERTEXBUFFER_DESC desc = {};
        if (vertices && SUCCEEDED(vertices->GetDesc(&desc))) described = desc.Size;
        made = vertices;
    } else if (buffer->type == IRendererBuffer::Indices) {
        Direct3DIndexBuffer9* indices = nullptr;
        device->CreateIndexBuffer(UINT(buffer->GetSize()), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &indices);
        D3DINDEXBUFFER_DESC desc = {};
        if (indices && SUCCEEDED(indices->GetDesc(&desc))) described = desc.Size;
        made = indices;
    } else {
        return false;
    }
    // `render_info` is written even when creation failed, so a failed buffer is left holding null
    // rather than an older pointer.
    buffer->render_info = made;
    if (!made) return false;
    vram_bytes += int(described);
    void* data = nullptr;
    // Offset 0 and size 0 lock the whole buffer. If the lock fails the buffer stays unfilled, but
    // the call still reports success because the buffer itself exists.
    if (SUCCEEDED(made->Lock(0, 0, &data, 0))) {
        if (buffer->GetData()) std::memcpy(data, buffer->GetData(), size_t(buffer->GetSize()));
        made->Unlock();
    }
    return true;
}

// Only vertex and index buffers are released, matching the two types `CreateBuffer` makes. Any
// other type keeps its `render_info` untouched.
void Renderer::ReleaseBuffer(IRendererBuffer* buffer) {
    if (!buffer || !buffer->render_info) return;
    if (buffer->type != IRendererBuffer::Vertices && buffer->type != IRendererBuffer::Indices) return;
    Direct3DBuffer9* native = static_cast<Direct3DBuffer9*>(buffer->render_info);
    vram_bytes -= int(native->GetSize());
    native->Release();
    buffer->render_info = nullptr;
}

// True only when this texture's last recorded failure was with the same data pointer. A texture
// that failed with other data, or whose last attempt succeeded, counts as new.
bool Renderer::IsRepeatedFailure(const ITexture* texture, const void* data) const {
    auto found = failed_textures.find(texture);
    return found != failed_textures.end() && found->second == data;
}

// Success forgets the texture. Failure records it with its data pointer. When the map already
// holds `kFailuresKept` or more entries and this texture is not among them, every entry is dropped
// first, which bounds its size at the cost of forgetting older failures.
void Renderer::NoteTextureResult(const ITexture* texture, const void* data, bool made) {
    if (made) {
        failed_textures.erase(texture);
        return;
    }
    if (failed_textures.size() >= kFailuresKept && !failed_textures.count(texture))
        failed_textures.clear();
    failed_textures[texture] = data;
}

// `loud` is false when this texture already failed through this path, which always records null as
// its data. It is handed to `RENDERER_CHECK_IF` together with the device call.
bool Renderer::CreateTexture(ITexture* texture) {
    if (!texture || !device) return false;
    const bool loud = !IsRepeatedFailure(texture, nullptr);
    Direct3DTexture9* made = nullptr;
    RENDERER_CHECK_IF(loud, device->CreateTexture(UINT(texture->width), UINT(texture->height),
                                         UINT(texture->miplevels), DWORD(texture->usage),
                                         static_cast<D3DFORMAT>(texture->format),
                                         static_cast<D3DPOOL>(texture->pool), &made));
    texture->render_info = made;
    // Recording the result before the early return makes a failure count on the next call as well.
    NoteTextureResult(texture, nullptr, made != nullptr);
    if (!made) return false;
    // Sums each level's bytes using the size and format the device reports per level.
    // `ReleaseTexture` runs the same loop, so the two cancel while `miplevels` is unchanged.
    for (int level = 0; level < texture->miplevels; ++level) {
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(made->GetLevelDesc(UINT(level), &desc)))
            vram_bytes += LevelBytes(desc.Format, desc.Width, desc.Height);
    }
    return true;
}

bool Renderer::ReleaseTexture(ITexture* texture) {
    if (!texture || !texture->render_info) return false;
    Direct3DTexture9* native = static_cast<Direct3DTexture9*>(texture->render_info);
    for (int level = 0; level < texture->miplevels; ++level) {
        D3DSURFACE_DESC desc = {};
        if (SUCCEEDED(native->GetLevelDesc(UINT(level), &desc)))
            vram_bytes -= LevelBytes(desc.Format, desc.Width, desc.Height);
    }
    native->Release();
    texture->render_info = nullptr;
    return true;
}

// Forces `miplevels` to 1 before loading. The loop afterwards replaces it with the count the
// device actually made. `size` must be positive and `data` non-null.
bool Renderer::CreateTextureFromMemory(ITexture* texture, const void* data, int size) {
    if (!texture || !device || !data || size <= 0) return false;
    texture->miplevels = 1;
    const bool loud = !IsRepeatedFailure(texture, data);
    D3DXIMAGE_INFO info = {};
    // When the image header can be read, the texture takes the image's own width, height and
    // format. Otherwise the values already in the texture are passed on to the load.
    if (SUCCEEDED(RENDERER_CHECK_IF(loud, D3DXGetImageInfoFromFileInMemory(data, UINT(size), &info)))) {
        texture->width = int(info.Width);
        texture->height = int(info.Height);
        texture->format = int(info.Format);
    }
    Direct3DTexture9* made = nullptr;
    // Both filters are left at `D3DX_DEFAULT`, the colour key 0 turns colour keying off, and no
    // image info or palette is returned.
    RENDERER_CHECK_IF(loud, D3DXCreateTextureFromFileInMemoryEx(
        data, UINT(size), UINT(texture->width), UINT(texture->height), UINT(texture->miplevels),
        DWORD(texture->usage), static_cast<D3DFORMAT>(texture->format),
        static_cast<D3DPOOL>(texture->pool), D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &made));
    texture->render_info = made;
    NoteTextureResult(texture, data, made != nullptr);
    if (!made) return false;
    texture->miplevels = int(made->GetLevelCount());
    for (int level = 0; level < texture->miplevels; ++level) {
        D3DSURFACE_DESC desc = {};
        if (FAILED(made->GetLevelDesc(UINT(level), &desc))) continue;
        // A format still 0 (`D3DFMT_UNKNOWN`) is filled in from the first level the device
        // describes.
        if (texture->format == 0) texture->format = int(desc.Format);
        vram_bytes += LevelBytes(desc.Format, desc.Width, desc.Height);
    }
    return true;
}

// Locks the whole of level 0 only and returns its first byte. Null means there is no texture or
// the lock failed. The caller must follow a successful lock with `UnlockTexture`.
void* Renderer::LockTexture(ITexture* texture) {
    if (!texture || !texture->render_info) return nullptr;
    D3DLOCKED_RECT locked = {};
    Direct3DTexture9* native = static_cast<Direct3DTexture9*>(texture->render_info);
    if (FAILED(RENDERER_CHECK(native->LockRect(0, &locked, nullptr, 0)))) return nullptr;
    return locked.pBits;
}

void Renderer::UnlockTexture(ITexture* texture) {
    if (!texture || !texture->render_info) return;
    RENDERER_CHECK(static_cast<Direct3DTexture9*>(texture->render_info)->UnlockRect(0));
}

// Accepts every shader without inspecting it.
bool Renderer::CheckShader(IShader*) { return true; }

namespace {

// The compiler's messages as one log line each time there are any.
void LogMessages(const char* format, D3DXBuffer*& errors) {
    // Takes the pointer by reference so the caller's `errors` is released here. An empty message
    // is released without being logged.
    if (!errors) return;
    const char* text = static_cast<const char*>(errors->GetBufferPointer());
    if (text && *text) RendererLog(LogLevel::Error, format, text);
    SafeRelease(errors);
}

}  // namespace

// Prepends `kSkinningHeader`, so a vertex shader can call `vs_skin` and read `MatrixPalette`
// without declaring them. `size` is the byte length of `source`. A size of 0 compiles the header
// alone, which then fails for lack of `vs_main`.
bool Renderer::CreateVertexShader(IShader* shader, const char* source, int size) {
    if (!shader || !device || !source || size < 0) return false;
    std::string combined = kSkinningHeader;
    combined.append(source, size_t(size));
    // `MATRIX_PALETTE_SIZE` sets the length of the header's palette array.
    // `PIXEL_SHADER_SUPPORTED` lets the source branch on whether `ps_2_0` shaders can be made on
    // this device.
    const D3DXMACRO macros[] = {{"VERTEX_SHADER", "1"},
                                {"MATRIX_PALETTE_SIZE", "24"},
                                {"PIXEL_SHADER_SUPPORTED", pixel_shader_20 ? "1" : "0"},
                                {nullptr, nullptr}};
    D3DXBuffer* code = nullptr;
    D3DXBuffer* errors = nullptr;
    D3DXConstantTable* table = nullptr;
    RENDERER_CHECK(D3DXCompileShader(combined.c_str(), UINT(combined.size()), macros, nullptr,
                                     "vs_main", "vs_1_1", 0, &code, &errors, &table));
    LogMessages("Vertex Shader: %s", errors);
    // Without compiled code there is no shader, so the constant table is released here rather than
    // leaked.
    if (!code) {
        SafeRelease(table);
        return false;
    }
    Direct3DVertexShader9* made = nullptr;
    RENDERER_CHECK(device->CreateVertexShader(code, &made));
    SafeRelease(code);
    if (!made) {
        SafeRelease(table);
        return false;
    }
    // A shader made again lets go of its earlier stage.
    SafeRelease(reinterpret_cast<Direct3DVertexShader9*&>(shader->vertex_shader));
    SafeRelease(reinterpret_cast<D3DXConstantTable*&>(shader->vs_constants));
    shader->vertex_shader = made;
    shader->vs_constants = table;
    return true;
}

bool Renderer::CreatePixelShader(IShader* shader, const char* source, int size) {
    // Returns false before any other check when `ps_2_0` is unavailable. `CreateVertexShader`
    // advertises this through `PIXEL_SHADER_SUPPORTED`.
    if (!pixel_shader_20) return false;
    if (!shader || !device || !source || size < 0) return false;
    // Pixel shaders get no skinning header, so their source is compiled exactly as given.
    const D3DXMACRO macros[] = {{"PIXEL_SHADER", "1"}, {nullptr, nullptr}};
    D3DXBuffer* code = nullptr;
    D3DXBuffer* errors = nullptr;
    D3DXConstantTable* table = nullptr;
    RENDERER_CHECK(D3DXCompileShader(source, UINT(size), macros, nullptr, "ps_main", "ps_2_0", 0,
                                     &code, &errors, &table));
    LogMessages("Pixel Shader: %s", errors);
    if (!code) {
        SafeRelease(table);
        return false;
    }
    Direct3DPixelShader9* made = nullptr;
    RENDERER_CHECK(device->CreatePixelShader(code, &made));
    SafeRelease(code);
    if (!made) {
        SafeRelease(table);
        return false;
    }
    // As with vertex shaders, the earlier pixel stage is replaced only once the new one is made.
    SafeRelease(reinterpret_cast<Direct3DPixelShader9*&>(shader->pixel_shader));
    SafeRelease(reinterpret_cast<D3DXConstantTable*&>(shader->ps_constants));
    shader->pixel_shader = made;
    shader->ps_constants = table;
    return true;
}

// Releases both constant tables and both shader stages. A null shader counts as already released
// and returns true.
bool Renderer::ReleaseShader(IShader* shader) {
    if (!shader) return true;
    SafeRelease(reinterpret_cast<D3DXConstantTable*&>(shader->vs_constants));
    SafeRelease(reinterpret_cast<D3DXConstantTable*&>(shader->ps_constants));
    SafeRelease(reinterpret_cast<Direct3DVertexShader9*&>(shader->vertex_shader));
    SafeRelease(reinterpret_cast<Direct3DPixelShader9*&>(shader->pixel_shader));
    return true;
}
