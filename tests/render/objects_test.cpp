// The renderer-object manager: objects come to life on the renderer at the first pass after
// they are made, die at the first pass after their last outside holder lets go, and come back
// after a ReleaseAll while still held.
#include <gtest/gtest.h>
#include <algorithm>
#include "RenderFixture.h"
#include "render/RendererObjects.h"

namespace {

class ObjectsTest : public RenderFixture {};

// Nothing reaches the renderer when an object is made: each object waits for the manager's next
// Update, and that pass creates it exactly once.
TEST_F(ObjectsTest, ObjectsAreCreatedOnceAtTheFirstPassAfterTheyAreMade) {
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto buffer = objects->CreateBuffer(IRendererBuffer::Vertices, bytes, 8);
    auto image = objects->CreateTextureFromMemory(bytes, 8);
    // A raw texture of 2 by 1 at format 21, which the raw-size test below puts at 4 bytes a pixel,
    // so 8 bytes: all of `bytes`. Unlike the two objects above, it is written through a lock.
    auto raw = objects->CreateTexture(2, 1, 21, 1, 0, bytes);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_FALSE(buffer->IsCreated());

    objects->Update(&renderer);
    EXPECT_EQ(renderer.Count("CreateBuffer"), 1);
    EXPECT_EQ(renderer.Count("CreateTextureFromMemory"), 1);
    EXPECT_EQ(renderer.Count("CreateTexture"), 1);
    EXPECT_EQ(renderer.Count("LockTexture"), 1);
    EXPECT_EQ(renderer.Count("UnlockTexture"), 1);
    // The texels the fake renderer received through the lock are the texture's own 8 bytes.
    EXPECT_EQ(0, std::memcmp(renderer.texels.data(), bytes, 8));
    EXPECT_TRUE(buffer->IsCreated() && image->IsCreated() && raw->IsCreated());

    objects->Update(&renderer);
    // Three creations, one lock and one unlock make 5 recorded calls. A second pass adds none,
    // because each object already reports IsCreated.
    EXPECT_EQ(renderer.calls.size(), 5u) << "a created object is not created again";
}

// The manager keeps its own reference to each object. A pass releases only the objects no one else
// holds, so `kept` survives and `dropped` goes.
TEST_F(ObjectsTest, OnlyObjectsNobodyElseHoldsAreReleasedAndDropped) {
    auto kept = objects->CreateBuffer(IRendererBuffer::Indices, "ab", 2);
    auto dropped = objects->CreateBuffer(IRendererBuffer::Indices, "cd", 2);
    objects->Update(&renderer);
    ASSERT_EQ(objects->GetUnnamedCount(), 2u);

    std::weak_ptr<IRendererBuffer> watch = dropped;
    dropped.reset();
    objects->Update(&renderer);
    EXPECT_EQ(renderer.Count("ReleaseBuffer"), 1);
    // The weak pointer expiring shows the manager let go of its last reference at the same pass
    // that released the device buffer.
    EXPECT_TRUE(watch.expired()) << "the manager drops the object with its device object";
    EXPECT_EQ(objects->GetUnnamedCount(), 1u);
    EXPECT_TRUE(kept->IsCreated());
}

// The result is thrown away at once. The object was never created, so the pass drops it with
// neither a create nor a release call.
TEST_F(ObjectsTest, AnObjectDroppedBeforeItsFirstPassNeverReachesTheRenderer) {
    objects->CreateTextureFromMemory("image", 5);
    objects->Update(&renderer);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(objects->GetUnnamedCount(), 0u);
}

// ReleaseAll frees the device objects of named and unnamed objects alike: one texture, one shader
// and two buffers. The manager still holds the objects themselves.
TEST_F(ObjectsTest, ReleaseAllKeepsTheObjectsAndTheNextPassRecreatesThoseStillHeld) {
    // Tga is the fixture's helper that builds a TGA image; here it is 4 by 4, so the name lookup
    // finds a file.
    files->Add("a.tga", Tga(4, 4));
    auto named = objects->GetTexture("a.tga");
    auto shader = objects->GetShader("shaders/plain");
    auto buffer = objects->CreateBuffer(IRendererBuffer::Vertices, "x", 1);
    auto released = objects->CreateBuffer(IRendererBuffer::Vertices, "y", 1);
    objects->Update(&renderer);

    objects->ReleaseAll(&renderer);
    EXPECT_EQ(renderer.Count("ReleaseTexture"), 1);
    EXPECT_EQ(renderer.Count("ReleaseShader"), 1);
    EXPECT_EQ(renderer.Count("ReleaseBuffer"), 2);
    EXPECT_FALSE(named->IsCreated() || shader->IsCreated() || buffer->IsCreated());

    released.reset();
    // The record is cleared so the counts below cover only the pass that recreates.
    renderer.calls.clear();
    objects->Update(&renderer);
    EXPECT_EQ(renderer.Count("CreateTextureFromMemory"), 1);
    EXPECT_EQ(renderer.Count("CreateBuffer"), 1);
    // `released` lost its device buffer in ReleaseAll and its last outside holder since, so the
    // pass drops it without a second release.
    EXPECT_EQ(renderer.Count("ReleaseBuffer"), 0) << "an uncreated object is not released again";
    EXPECT_TRUE(named->IsCreated() && shader->IsCreated() && buffer->IsCreated());
    // Only the held buffer is left unnamed. The texture and shader were got by name and live in
    // the name map, not in this count.
    EXPECT_EQ(objects->GetUnnamedCount(), 1u);
}

// The shader's result is discarded, but the name map still holds it until Clear. Clear forgets
// both the map and the unnamed objects, and leaves the buffer still held here uncreated.
TEST_F(ObjectsTest, ClearForgetsEveryObject) {
    auto buffer = objects->CreateBuffer(IRendererBuffer::Vertices, "x", 1);
    objects->GetShader("s");
    objects->Update(&renderer);
    objects->Clear(&renderer);
    EXPECT_EQ(objects->GetUnnamedCount(), 0u);
    EXPECT_TRUE(objects->empty());
    EXPECT_FALSE(buffer->IsCreated());
}

// A failed lookup leaves the name in the map with an empty entry. The second call finds that entry
// instead of opening the file again, and the later passes skip it.
TEST_F(ObjectsTest, AMissingTextureFileIsRememberedAsEmpty) {
    EXPECT_FALSE(objects->GetTexture("missing.tga"));
    EXPECT_FALSE(objects->GetTexture("missing.tga"));
    EXPECT_EQ(files->opens, 1) << "a name that failed is not looked up again";
    objects->Update(&renderer);
    objects->ReleaseAll(&renderer);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(objects->count("missing.tga"), 1u);
}

// While a holder remains, the name gives back the same object. Once both holders let go, the next
// pass erases the name, and a new lookup reads the file again.
TEST_F(ObjectsTest, ATextureFileIsReadOncePerNameWhileHeldAndAgainAfterItWasDropped) {
    files->Add("a.jpg", std::string("jpeg bytes"));
    auto first = objects->GetTexture("a.jpg");
    auto second = objects->GetTexture("a.jpg");
    EXPECT_EQ(first, second);
    EXPECT_EQ(files->opens, 1);
    first.reset();
    second.reset();
    objects->Update(&renderer);
    EXPECT_EQ(objects->count("a.jpg"), 0u);
    objects->GetTexture("a.jpg");
    EXPECT_EQ(files->opens, 2);
}

TEST_F(ObjectsTest, ATgaNameTakesItsSizeFromTheHeader) {
    // A TGA header keeps width and height at bytes 12 to 15, low byte first: 0x0100 is 256 wide
    // and 0x0080 is 128 high.
    std::vector<unsigned char> header(16, 0);
    header[12] = 0x00, header[13] = 0x01, header[14] = 0x80, header[15] = 0x00;
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {{"image.TGA", 256, 128}, {"image.tga", 256, 128}, {"image.png", 0, 0},
                 {"tga", 0, 0}};
    // The .tga extension matches whatever its case. A .png and a bare "tga" with no dot get no
    // size from the same header.
    for (const Case& c : cases) {
        files->Add(c.name, header);
        auto texture = objects->GetTexture(c.name);
        ASSERT_TRUE(texture) << c.name;
        EXPECT_EQ(texture->width, c.width) << c.name;
        EXPECT_EQ(texture->height, c.height) << c.name;
    }
    files->Add("short.tga", std::vector<unsigned char>(15, 1));
    EXPECT_EQ(objects->GetTexture("short.tga")->width, 0) << "a header cut short is not read";
}

// Each case is a 4 by 2 texture, 8 pixels. Format 21 gives 32 bytes (4 a pixel), 20 gives 24, 23
// gives 16, 28 gives 8, 113 gives 64 and 116 gives 128. 0x31545844 gives 4, half a byte a pixel.
// Formats 0, 32 and 33 give no size and keep no data.
TEST_F(ObjectsTest, RawTexturesCopyTheirSizeFromTheFormat) {
    // 128 bytes is enough for the largest case, format 116 at 16 bytes a pixel.
    std::vector<unsigned char> pixels(128, 7);
    struct Case {
        int format, bytes;
    } cases[] = {{21, 32}, {0, 0}, {20, 24}, {23, 16}, {28, 8}, {0x31545844, 4},
                 {113, 64}, {116, 128}, {32, 0}, {33, 0}};
    for (const Case& c : cases) {
        client::Texture texture(4, 2, c.format, pixels.data());
        EXPECT_EQ(texture.GetSize(), c.bytes) << "format " << c.format;
        EXPECT_EQ(texture.GetData() != nullptr, c.bytes > 0) << "format " << c.format;
        EXPECT_EQ(texture.miplevels, 1);
        EXPECT_TRUE(texture.IsRaw());
    }
    // A dynamic texture starts at pool 0, usage 512 and format 0. The first pass swaps format 0
    // for the renderer's display format, and it has no pixels to lock.
    auto dynamic = objects->CreateDynamicTexture(16, 8);
    EXPECT_EQ(dynamic->pool, 0);
    EXPECT_EQ(dynamic->usage, 512);
    EXPECT_EQ(dynamic->format, 0);
    objects->Update(&renderer);
    EXPECT_EQ(dynamic->format, renderer.display_format) << "format 0 takes the display's";
    EXPECT_EQ(renderer.Count("LockTexture"), 0) << "a texture without pixels is not written";
}

// The copy takes its own buffer with the same 16 bytes. It is always set to pool 1 and usage 0,
// whatever the original had, and it waits for a pass like any new unnamed object.
TEST_F(ObjectsTest, ACopiedTextureHasItsOwnBytesAndIsNotCreated) {
    client::Texture original(2, 2, 21, std::vector<unsigned char>(16, 9).data());
    original.pool = 0;
    original.usage = 8;
    auto copy = objects->CopyTexture(original);
    auto* texture = dynamic_cast<client::Texture*>(copy.get());
    ASSERT_TRUE(texture);
    EXPECT_NE(texture->GetData(), original.GetData());
    EXPECT_EQ(0, std::memcmp(texture->GetData(), original.GetData(), 16));
    EXPECT_EQ(texture->pool, 1);
    EXPECT_EQ(texture->usage, 0);
    EXPECT_EQ(texture->width, 2);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(objects->GetUnnamedCount(), 1u);
}

// A texture the renderer could not make is not offered again at every pass, where a large
// image would cost its whole decoding each frame: a release (the device's objects made
// afresh) gives it one more try.
TEST_F(ObjectsTest, ATextureTheRendererCouldNotMakeIsAskedForAgainAfterARelease) {
    auto texture = objects->CreateTextureFromMemory("bad image", 9);
    // The fake renderer's `answer` decides whether its creations succeed. While it is false, a
    // texture is offered only at the first of the five passes.
    renderer.answer = false;
    for (int frame = 0; frame < 5; ++frame)
        objects->Update(&renderer);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(renderer.Count("CreateTextureFromMemory"), 1) << "not decoded again at each pass";
    // Success alone does not bring the texture back. Only ReleaseAll clears the failure, so the
    // pass after it makes the second and successful attempt.
    renderer.answer = true;
    objects->Update(&renderer);
    EXPECT_EQ(renderer.Count("CreateTextureFromMemory"), 1);
    objects->ReleaseAll(&renderer);
    objects->Update(&renderer);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(renderer.Count("CreateTextureFromMemory"), 2);
}

// A texture the renderer cannot make is named in the log once, with what is wrong: an empty
// file never reaches the renderer at all.
TEST_F(ObjectsTest, AnUnusableTextureIsNamedInTheLogOnceAndTriedAgainAfterARelease) {
    // Three kinds of failure: a file whose bytes the renderer refuses, an empty file, and image
    // bytes given from memory. Only the two with bytes cost a creation call.
    files->Add("textures/broken.tga", std::string("not an image"));
    files->Add("textures/empty.tga", std::string());
    auto broken = objects->GetTexture("textures/broken.tga");
    auto empty = objects->GetTexture("textures/empty.tga");
    auto embedded = objects->CreateTextureFromMemory("bad image", 9);
    ASSERT_TRUE(broken && empty && embedded);
    renderer.answer = false;
    for (int frame = 0; frame < 5; ++frame)
        objects->Update(&renderer);
    EXPECT_EQ(renderer.Count("CreateTextureFromMemory"), 2) << "both images with bytes, once";
    const std::vector<std::string> expected = {
        "Texture textures/broken.tga cannot be used: the renderer cannot make a texture of it",
        "Texture textures/empty.tga cannot be used: it is empty",
        "A texture image in memory (9 bytes) cannot be used: the renderer cannot make a texture of it",
    };
    std::vector<std::string> logged;
    for (const auto& line : framework.lines) {
        EXPECT_EQ(line.level, 2) << line.text;
        logged.push_back(line.text);
    }
    // Both lists are sorted so the check does not depend on which texture a pass tried first.
    std::sort(logged.begin(), logged.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(logged, sorted);

    // Once the renderer takes it, the texture is made and nothing more is logged.
    renderer.answer = true;
    objects->ReleaseAll(&renderer);
    objects->Update(&renderer);
    EXPECT_TRUE(broken->IsCreated());
    EXPECT_FALSE(empty->IsCreated());
    // After the release the broken file is made. The empty one stays uncreated and, having been
    // logged once, is not logged again.
    EXPECT_EQ(framework.lines.size(), expected.size());
}

// A failed image's file is read again when its texture is asked for by name: the same bytes
// are not decoded again, new ones are, at the next pass.
TEST_F(ObjectsTest, AFailedTextureIsTriedAgainWhenItsFileChanges) {
    files->Add("textures/late.tga", Tga(4, 2));
    auto texture = objects->GetTexture("textures/late.tga");
    ASSERT_TRUE(texture);
    renderer.answer = false;
    objects->Update(&renderer);
    // Asking by name after a failure reads the file again (the second open) but returns the same
    // texture. Identical bytes are not offered to the renderer again.
    EXPECT_EQ(objects->GetTexture("textures/late.tga"), texture);
    objects->Update(&renderer);
    EXPECT_EQ(renderer.Count("CreateTextureFromMemory"), 1) << "the same bytes fail the same way";
    EXPECT_EQ(files->opens, 2) << "the file is read again to see whether it changed";

    files->Add("textures/late.tga", Tga(16, 8));
    renderer.answer = true;
    // With new bytes on file, the same object takes the new image and its size from the new
    // header, 16 by 8. The next pass offers those bytes.
    EXPECT_EQ(objects->GetTexture("textures/late.tga"), texture) << "the same texture takes the new image";
    EXPECT_EQ(texture->width, 16) << "the new header's size";
    EXPECT_EQ(texture->height, 8);
    objects->Update(&renderer);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(renderer.Count("CreateTextureFromMemory"), 2);
    EXPECT_EQ(renderer.texture_bytes, Tga(16, 8)) << "made from the new bytes";

    objects->GetTexture("textures/late.tga");
    // Three opens: the first lookup, the one after the failure and the one that found new bytes.
    // Once the texture is made, a lookup reads nothing.
    EXPECT_EQ(files->opens, 3) << "a texture that was made is not read again";
}

// The launcher's file system opens an empty file as nothing, without a log line, though it
// reports the file as there: the texture names it once, as it reads it.
TEST_F(ObjectsTest, AnEmptyTextureFileIsNamedOnceAsItIsRead) {
    // A file system that counts an open of an empty file but returns nothing, as the overridden
    // Open shows. Other names fall through to the memory file system.
    struct EmptyReadsAsNothing : MemoryFileSystem {
        std::shared_ptr<IFile> Open(const std::string& name, bool raw) override {
            auto found = files.find(name);
            if (found != files.end() && found->second.empty()) {
                ++opens;
                return nullptr;
            }
            return MemoryFileSystem::Open(name, raw);
        }
    };
    auto launcher_files = std::make_shared<EmptyReadsAsNothing>();
    launcher_files->Add("textures/empty.tga", std::string());
    framework.file_system = launcher_files;
    EXPECT_FALSE(objects->GetTexture("textures/empty.tga"));
    EXPECT_FALSE(objects->GetTexture("textures/empty.tga"));
    EXPECT_FALSE(objects->GetTexture("textures/missing.tga"));
    for (int frame = 0; frame < 3; ++frame)
        objects->Update(&renderer);
    ASSERT_EQ(framework.lines.size(), 1u) << "a missing file is the file system's to log";
    EXPECT_EQ(framework.lines[0].level, 2);
    EXPECT_EQ(framework.lines[0].text, "Texture textures/empty.tga cannot be used: it is empty");
    // Two opens: the empty name once, since the second lookup finds the remembered failure, and
    // the missing name once through the base file system.
    EXPECT_EQ(launcher_files->opens, 2);
}

// Unlike a texture, a buffer that failed is offered again at every pass, so two passes give 2
// calls. A buffer given no bytes reports size 0 whatever size was asked, and is never offered.
TEST_F(ObjectsTest, AFailedBufferIsTriedAgainAndABufferWithoutBytesNever) {
    auto buffer = objects->CreateBuffer(IRendererBuffer::Vertices, "v", 1);
    auto empty = objects->CreateBuffer(IRendererBuffer::Vertices, nullptr, 64);
    EXPECT_EQ(empty->GetSize(), 0);
    renderer.answer = false;
    objects->Update(&renderer);
    objects->Update(&renderer);
    EXPECT_EQ(renderer.Count("CreateBuffer"), 2);
    EXPECT_FALSE(buffer->IsCreated());
}

// Names are compared exactly, so a different case makes a second shader. The source is read at the
// first pass from the name plus ".hlsl", even though the file was added after the lookup.
TEST_F(ObjectsTest, ShadersAreCachedByExactNameAndReadFromOneSource) {
    auto a = objects->GetShader("shaders/skin");
    EXPECT_EQ(a, objects->GetShader("shaders/skin"));
    EXPECT_NE(a, objects->GetShader("shaders/Skin"));

    files->Add("shaders/skin.hlsl", std::string("float4 vs_main() ..."));
    objects->Update(&renderer);
    EXPECT_EQ(renderer.Count("CreateVertexShader"), 1);
    EXPECT_EQ(renderer.Count("CreatePixelShader"), 1);
    // One source feeds both stages: the vertex shader's first, then the pixel shader's.
    ASSERT_EQ(renderer.shader_sources.size(), 2u);
    EXPECT_EQ(renderer.shader_sources[0], "float4 vs_main() ...");
    EXPECT_TRUE(a->IsCreated());
    EXPECT_EQ(dynamic_cast<IResource*>(a.get())->GetName(), "shaders/skin");
}

// A source saved with a byte-order mark reaches the compiler without it, which takes the mark
// for a bad token.
TEST_F(ObjectsTest, AShaderSourceReachesTheCompilerWithoutItsByteOrderMark) {
    auto shader = objects->GetShader("shaders/marked");
    // EF BB BF is the UTF-8 byte-order mark. It is stripped before either stage receives the text.
    files->Add("shaders/marked.hlsl", std::string("\xEF\xBB\xBF" "float4 vs_main() ..."));
    objects->Update(&renderer);
    ASSERT_EQ(renderer.shader_sources.size(), 2u);
    EXPECT_EQ(renderer.shader_sources[0], "float4 vs_main() ...");
    EXPECT_EQ(renderer.shader_sources[1], "float4 vs_main() ...");
}

// Add without the replace flag refuses a taken name and keeps the first object. With the flag it
// swaps the object in. Remove reports whether there was anything to remove.
TEST_F(ObjectsTest, TheNameMapAddsWithoutReplacingUnlessAsked) {
    auto first = std::make_shared<client::Shader>("x");
    auto second = std::make_shared<client::Shader>("x");
    EXPECT_TRUE(objects->Add("x", first, false));
    EXPECT_FALSE(objects->Add("x", second, false));
    EXPECT_EQ(objects->at("x"), first);
    EXPECT_TRUE(objects->Add("x", second, true));
    EXPECT_EQ(objects->at("x"), second);
    EXPECT_TRUE(objects->Remove("x"));
    EXPECT_FALSE(objects->Remove("x"));
}

}  // namespace
