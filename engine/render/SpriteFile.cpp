/*
 * Reads a sprite file's block tree from the end of the file, located through an 8-byte trailer,
 * into named animations of frames. LoadSpriteFile returns the cached instance or builds a new one,
 * and the constructor reads at once. Read checks the trailer, parses the tree and then collects
 * each ANIM child through ReadAnimation and ReadFrame. Every failure before valid is set leaves
 * the file invalid, and the corrupt-trailer and damaged-tree cases are also logged through the
 * framework.
 */
#include "render/SpriteFile.h"
#include <stdexcept>
#include "IFileSystem.h"
#include "LogLevel.h"
#include "Manager.h"
#include "foundation/framework.h"
#include "foundation/memorystream.h"
#include "foundation/records.h"

namespace client {
namespace io {

namespace {

using shared::BlockTag;
using namespace shared::records;

// Logs at error level only when a framework exists; the format receives the name and the detail as
// its two string arguments.
void Log(const char* format, const std::string& name, const char* detail = "") {
    if (IClientFramework* framework = GetFramework())
        framework->Log(LogLevel::Error, format, name.c_str(), detail);
}

}  // namespace

SpriteFile::SpriteFile(const std::string& name) : shared::BlockFile(name, true) { Read(name); }

void SpriteFile::Read(const std::string& name) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IFileSystem> files = framework ? framework->GetFileSystem() : nullptr;
    std::shared_ptr<IFile> file = files ? files->Open(name, true) : nullptr;
    if (!file)
        return;
    const unsigned char* data = file->GetData();
    const std::int64_t size = data ? file->GetSize() : 0;
    if (size < 4 || ReadU32(data + size - 4) != BlockTag("SPRT"))
        return;
    // Reached only by a 4- to 7-byte file ending in the tag; a 6-byte file, for example, is logged
    // here and is not parsed.
    if (size < 8) {
        Log("Corrupt sprite file %s: %s", name, "the trailer has no room for its length");
        return;
    }
    const std::int64_t length = ReadU32(data + size - 8);
    // The length excludes the trailer. For a 100-byte file, length 92 fits exactly (tree at bytes
    // 0-91), while 93 is logged.
    if (length > size - 8) {
        Log("Corrupt sprite file %s: %s", name, "the block tree's length runs past the file");
        return;
    }
    try {
        // The tree occupies the length bytes just before the trailer, so it starts at size - 8 -
        // length.
        MemoryStream stream(data + (size - 8 - length), static_cast<std::size_t>(length));
        ReadBlock(root, stream);
    } catch (const std::runtime_error& error) {
        // Resets the root so a half-read tree does not remain after the failure.
        root = Block();
        Log("%s%s", error.what(), "");
        return;
    }
    if (root.GetTag() != BlockTag("SPRT")) {
        Log("%s is not a sprite file", name);
        return;
    }
    valid = true;
    for (const Block& child : root.children) {
        if (child.GetTag() != BlockTag("ANIM"))
            continue;
        Animation animation = ReadAnimation(child);
        // A repeated name writes its later contents into the same map slot. default_animation
        // keeps pointing at that slot, because map references survive insertions, so it then shows
        // the later contents.
        Animation& stored = animations[animation.name];
        stored = std::move(animation);
        if (!default_animation)
            default_animation = &stored;
    }
}

SpriteFile::Animation SpriteFile::ReadAnimation(const Block& block) {
    Animation animation;
    for (const Block& child : block.children) {
        const std::uint32_t tag = child.GetTag();
        // A later NAME or RATE block overwrites an earlier one, and frames are appended in file
        // order.
        if (tag == BlockTag("NAME"))
            child.ReadString(animation.name);
        else if (tag == BlockTag("RATE"))
            child.ReadInt(animation.rate);
        else if (tag == BlockTag("FRAM"))
            animation.frames.push_back(ReadFrame(child));
    }
    return animation;
}

SpriteFile::Frame SpriteFile::ReadFrame(const Block& block) {
    Frame frame;
    for (const Block& child : block.children) {
        const std::uint32_t tag = child.GetTag();
        // A payload shorter than its fields leaves them as they were.
        const std::size_t have = child.IsLeaf() ? child.data.size() : 0;
        const unsigned char* p = child.data.data();
        if (tag == BlockTag("NAME")) {
            child.ReadString(frame.name);
        } else if (tag == BlockTag("SIZE") && have >= 8) {
            frame.size.width = ReadI32(p);
            frame.size.height = ReadI32(p + 4);
        } else if (tag == BlockTag("PACK") && have >= 16) {
            frame.pack[0] = math::Vector2(ReadF32(p), ReadF32(p + 4));
            frame.pack[1] = math::Vector2(ReadF32(p + 8), ReadF32(p + 12));
        } else if (tag == BlockTag("RECT") && have >= 16) {
            frame.rect.left = ReadI32(p);
            frame.rect.top = ReadI32(p + 4);
            frame.rect.right = ReadI32(p + 8);
            frame.rect.bottom = ReadI32(p + 12);
        }
    }
    return frame;
}

// Without a framework, a resource manager or a cached file, a new file is built and read. It is
// not placed in the cache here.
std::shared_ptr<SpriteFile> LoadSpriteFile(const std::string& name) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<Manager<IResource>> resources = framework ? framework->GetResources() : nullptr;
    std::shared_ptr<SpriteFile> file = resources ? resources->Get<SpriteFile>(name) : nullptr;
    return file ? file : std::make_shared<SpriteFile>(name);
}

}  // namespace io
}  // namespace client
