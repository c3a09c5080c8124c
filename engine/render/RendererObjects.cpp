#include "render/RendererObjects.h"
#include <cctype>
#include <cstring>
#include "IFileSystem.h"
#include "IFramework.h"
#include "IRenderer.h"
#include "foundation/framework.h"

namespace client {

namespace {

constexpr int FourCC(const char (&code)[5]) {
    return static_cast<int>(static_cast<unsigned char>(code[0]) |
                            static_cast<unsigned char>(code[1]) << 8 |
                            static_cast<unsigned char>(code[2]) << 16 |
                            static_cast<unsigned>(static_cast<unsigned char>(code[3])) << 24);
}

std::vector<unsigned char> Copy(const void* data, long long size) {
    if (!data || size <= 0)
        return {};
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

std::shared_ptr<IFile> OpenRaw(const std::string& name) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IFileSystem> files = framework ? framework->GetFileSystem() : nullptr;
    return files ? files->Open(name, true) : nullptr;
}

bool IsTga(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4)
        return false;
    std::string extension = name.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".tga";
}

// One pass over a container of objects: drop what only the manager holds (releasing its
// device object first), create what is in use and not created yet.
template <class Container, class Get>
void UpdateObjects(Container& objects, IRenderer* renderer, Get object_of) {
    for (auto it = objects.begin(); it != objects.end();) {
        std::shared_ptr<IRendererObject>& object = object_of(*it);
        if (!object) {
            ++it;
        } else if (object.use_count() == 1) {
            if (object->IsCreated())
                object->Release(renderer);
            it = objects.erase(it);
        } else {
            if (!object->IsCreated())
                object->Create(renderer);
            ++it;
        }
    }
}

}  // namespace

int FormatBits(int format) {
    switch (format) {
    case FourCC("DXT1"):
        return 4;
    case 27: case 28: case 41: case 50: case 52:
    case FourCC("DXT2"): case FourCC("DXT3"): case FourCC("DXT4"): case FourCC("DXT5"):
        return 8;
    case 23: case 24: case 25: case 26: case 29: case 30: case 40: case 51: case 60: case 61:
    case 70: case 73: case 80: case 81: case 101: case 111: case 117:
    case FourCC("RGBG"): case FourCC("GRGB"):
        return 16;
    case 20:
        return 24;
    case 21: case 22: case 31: case 34: case 35: case 62: case 63: case 64: case 67: case 71:
    case 75: case 77: case 79: case 82: case 83: case 102: case 112: case 114:
    case FourCC("MET1"): case FourCC("YUY2"): case FourCC("UYVY"):
        return 32;
    case 36: case 110: case 113: case 115:
        return 64;
    case 116:
        return 128;
    default:
        return 0;
    }
}

Texture::Texture(const void* bytes, int size) : data(Copy(bytes, size)) {}

Texture::Texture(int w, int h, int f, const void* pixels) : raw(true) {
    width = w;
    height = h;
    format = f;
    miplevels = 1;
    const long long size = static_cast<long long>(w) * FormatBits(f) * h / 8;
    data = Copy(pixels, size);
}

Texture::Texture(const Texture& other) : ITexture(), data(other.data), raw(other.raw) {
    width = other.width;
    height = other.height;
    format = other.format;
    miplevels = other.miplevels;
}

// Marked created whatever the renderer answers: a texture that failed stays without a device
// object (the renderer draws without it) instead of being retried every frame.
bool Texture::Create(IRenderer* renderer) {
    created = true;
    if (format == 0)
        format = renderer->GetDisplayFormat();
    if (!raw)
        return renderer->CreateTextureFromMemory(this, data.empty() ? nullptr : data.data(),
                                                 static_cast<int>(data.size()));
    const bool made = renderer->CreateTexture(this);
    if (!data.empty()) {
        if (void* target = renderer->LockTexture(this)) {
            std::memcpy(target, data.data(), data.size());
            renderer->UnlockTexture(this);
        }
    }
    return made;
}

void Texture::Release(IRenderer* renderer) {
    if (created)
        renderer->ReleaseTexture(this);
    created = false;
}

bool Shader::Create(IRenderer* renderer) {
    created = true;
    const RendererInfo* info = renderer->GetInfo();
    if (info) {
        if (std::shared_ptr<IFile> file = OpenRaw(name + info->vertex_shader_extension))
            renderer->CreateVertexShader(this, reinterpret_cast<const char*>(file->GetData()),
                                         file->GetSize());
        if (std::shared_ptr<IFile> file = OpenRaw(name + info->pixel_shader_extension))
            renderer->CreatePixelShader(this, reinterpret_cast<const char*>(file->GetData()),
                                        file->GetSize());
    }
    return renderer->CheckShader(this);
}

void Shader::Release(IRenderer* renderer) {
    if (created)
        renderer->ReleaseShader(this);
    created = false;
}

RendererBuffer::RendererBuffer(int kind, const void* bytes, int size) : data(Copy(bytes, size)) {
    type = kind;
}

// A buffer the renderer refused stays uncreated and is tried again at the next pass.
bool RendererBuffer::Create(IRenderer* renderer) {
    if (!data.empty())
        created = renderer->CreateBuffer(this);
    return created;
}

void RendererBuffer::Release(IRenderer* renderer) {
    if (created)
        renderer->ReleaseBuffer(this);
    created = false;
}

RendererObjectManager* CreateRendererObjectManager() { return new RendererObjectManager(); }

void RendererObjectManager::Register(std::shared_ptr<IRendererObject> object) {
    unnamed.push_back(std::move(object));
}

void RendererObjectManager::Update(IRenderer* renderer) {
    UpdateObjects(named, renderer, [](auto& entry) -> std::shared_ptr<IRendererObject>& {
        return entry.second;
    });
    UpdateObjects(unnamed, renderer, [](auto& object) -> std::shared_ptr<IRendererObject>& {
        return object;
    });
}

void RendererObjectManager::ReleaseAll(IRenderer* renderer) {
    for (auto& entry : named)
        if (entry.second)
            entry.second->Release(renderer);
    for (auto& object : unnamed)
        object->Release(renderer);
}

void RendererObjectManager::Clear(IRenderer* renderer) {
    ReleaseAll(renderer);
    named.clear();
    unnamed.clear();
}

std::shared_ptr<IRendererBuffer> RendererObjectManager::CreateBuffer(int type, const void* data,
                                                                     int size) {
    auto buffer = std::make_shared<RendererBuffer>(type, data, size);
    Register(buffer);
    return buffer;
}

std::shared_ptr<IShader> RendererObjectManager::GetShader(const std::string& name) {
    auto found = named.find(name);
    if (found != named.end())
        return std::dynamic_pointer_cast<IShader>(found->second);
    auto shader = std::make_shared<Shader>(name);
    named[name] = shader;
    return shader;
}

std::shared_ptr<ITexture> RendererObjectManager::CopyTexture(const Texture& texture) {
    auto copy = std::make_shared<Texture>(texture);
    Register(copy);
    return copy;
}

std::shared_ptr<ITexture> RendererObjectManager::CreateTextureFromMemory(const void* data, int size) {
    auto texture = std::make_shared<Texture>(data, size);
    Register(texture);
    return texture;
}

// A name read once stays cached, also when the file was missing (an empty entry), so a
// missing texture is not looked for again every time a material asks for it.
std::shared_ptr<ITexture> RendererObjectManager::GetTexture(const std::string& name) {
    auto found = named.find(name);
    if (found != named.end())
        return std::dynamic_pointer_cast<ITexture>(found->second);
    std::shared_ptr<Texture> texture;
    if (std::shared_ptr<IFile> file = OpenRaw(name)) {
        const unsigned char* bytes = file->GetData();
        const int size = file->GetSize();
        texture = std::make_shared<Texture>(bytes, size);
        if (bytes && size >= 16 && IsTga(name)) {
            texture->width = bytes[12] | bytes[13] << 8;
            texture->height = bytes[14] | bytes[15] << 8;
        }
    }
    named[name] = texture;
    return texture;
}

std::shared_ptr<ITexture> RendererObjectManager::CreateTexture(int width, int height, int format,
                                                               int pool, int usage,
                                                               const void* pixels) {
    auto texture = std::make_shared<Texture>(width, height, format, pixels);
    texture->pool = pool;
    texture->usage = usage;
    Register(texture);
    return texture;
}

std::shared_ptr<ITexture> RendererObjectManager::CreateDynamicTexture(int width, int height) {
    auto texture = std::make_shared<Texture>(width, height, 0, nullptr);
    texture->pool = 0;
    texture->usage = 512;
    Register(texture);
    return texture;
}

}  // namespace client
