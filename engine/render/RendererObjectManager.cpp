#include "render/RendererObjectManager.h"
#include <cstdint>
#include "IFileSystem.h"
#include "LogLevel.h"
#include "foundation/framework.h"
#include "render/RendererObjects.h"

namespace client {

namespace {

// One object's turn in the per-frame pass. Returns false when the object is to be dropped.
bool Keep(IRendererObject& object, long holders, IRenderer* renderer) {
    if (holders == 1) {
        if (object.IsCreated())
            object.Release(renderer);
        return false;
    }
    if (!object.IsCreated())
        object.Create(renderer);
    return true;
}

bool EndsWithIgnoringCase(const std::string& name, const char* extension) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string tail = name.substr(dot);
    for (char& c : tail)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return tail == extension;
}

// A TGA states its size in its header; the renderer then makes the texture at that size
// instead of rounding it to a power of two.
void TakeTgaSize(Texture& texture, const std::string& name) {
    const unsigned char* bytes = texture.GetData();
    if (EndsWithIgnoringCase(name, ".TGA") && bytes && texture.GetSize() >= 16) {
        texture.width = bytes[12] | bytes[13] << 8;
        texture.height = bytes[14] | bytes[15] << 8;
    }
}

// A texture whose image the renderer could not use is read again when it is asked for by
// name: a file that changed since gets another chance, the same bytes do not.
void Reread(Texture& texture, const std::string& name) {
    IFileSystem* files = GetFramework() ? GetFramework()->GetFileSystem().get() : nullptr;
    std::shared_ptr<IFile> file = files ? files->Open(name, true) : nullptr;
    if (file && texture.Reread(file->GetData(), file->GetSize()))
        TakeTgaSize(texture, name);
}

}  // namespace

void RendererObjectManager::Register(std::shared_ptr<IRendererObject> object) {
    unnamed.push_back(std::move(object));
}

// Erasing from a map or a list in place allocates nothing, so a steady frame costs no memory.
void RendererObjectManager::Update(IRenderer* renderer) {
    for (auto it = begin(); it != end();) {
        if (it->second && !Keep(*it->second, it->second.use_count(), renderer))
            it = erase(it);
        else
            ++it;
    }
    for (auto it = unnamed.begin(); it != unnamed.end();) {
        if (*it && !Keep(**it, it->use_count(), renderer))
            it = unnamed.erase(it);
        else
            ++it;
    }
}

void RendererObjectManager::ReleaseAll(IRenderer* renderer) {
    for (auto& entry : *this)
        if (entry.second)
            entry.second->Release(renderer);
    for (auto& object : unnamed)
        if (object)
            object->Release(renderer);
}

void RendererObjectManager::Clear(IRenderer* renderer) {
    ReleaseAll(renderer);
    clear();
    unnamed.clear();
}

std::shared_ptr<IRendererBuffer> RendererObjectManager::CreateBuffer(int type, const void* data,
                                                                     int size) {
    auto buffer = std::make_shared<RendererBuffer>(type, data, size);
    Register(buffer);
    return buffer;
}

std::shared_ptr<IShader> RendererObjectManager::GetShader(const std::string& name) {
    auto found = find(name);
    if (found != end())
        return std::dynamic_pointer_cast<IShader>(found->second);
    auto shader = std::make_shared<Shader>(name);
    Add(name, shader, false);
    return shader;
}

std::shared_ptr<ITexture> RendererObjectManager::CopyTexture(const client::Texture& texture) {
    auto copy = std::make_shared<Texture>(texture);
    Register(copy);
    return copy;
}

std::shared_ptr<ITexture> RendererObjectManager::CreateTextureFromMemory(const void* data,
                                                                         int size) {
    auto texture = std::make_shared<Texture>(data, size);
    Register(texture);
    return texture;
}

std::shared_ptr<ITexture> RendererObjectManager::GetTexture(const std::string& name) {
    auto found = find(name);
    if (found != end()) {
        auto* cached = dynamic_cast<Texture*>(found->second.get());
        if (cached && cached->HasFailed())
            Reread(*cached, name);
        return std::dynamic_pointer_cast<ITexture>(found->second);
    }

    std::shared_ptr<Texture> texture;
    IFileSystem* files = GetFramework() ? GetFramework()->GetFileSystem().get() : nullptr;
    if (std::shared_ptr<IFile> file = files ? files->Open(name, true) : nullptr) {
        texture = std::make_shared<Texture>(file->GetData(), file->GetSize());
        texture->SetFileName(name);
        TakeTgaSize(*texture, name);
    } else if (files && files->CheckFile(name)) {
        // There, but read as nothing: an empty file, which the file system passes over
        // without a word. Named here once, as the empty entry keeps it from being read again.
        GetFramework()->Log(LogLevel::Error, "Texture %s cannot be used: it is empty", name.c_str());
    }
    // A name that failed keeps its empty entry: the file system is not asked again.
    Add(name, texture, false);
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
    const int kDefaultPool = 0, kDynamic = 0x200;
    return CreateTexture(width, height, 0, kDefaultPool, kDynamic, nullptr);
}

bool RendererObjectManager::Add(const std::string& name, std::shared_ptr<IRendererObject> object,
                                bool replace) {
    if (replace)
        erase(name);
    return emplace(name, std::move(object)).second;
}

bool RendererObjectManager::Remove(const std::string& name) { return erase(name) != 0; }

}  // namespace client

client::RendererObjectManager* CreateRendererObjectManager() {
    return new client::RendererObjectManager();
}
