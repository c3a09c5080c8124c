// The registry the model tests run on: files in memory, a fresh resource cache, a recording
// renderer whose bone index scale is 3, and the model's texture "models/skin".
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "support/BlockWriter.h"
#include "core/Client.h"
#include "render/ModelFile.h"
#include "render/RenderFixture.h"
#include "vertex.h"

class ModelFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        renderer.info.bone_index_scale = 3;
        client::Process().renderer = &renderer;
        files->Add("models/skin.tga", Tga(4, 4));
    }
    void TearDown() override {
        client::Process().renderer = nullptr;
        RenderFixture::TearDown();
    }

    void AddFile(const std::string& name, const test::Block& root) { files->Add(name, root.Write()); }

    // What a mesh's vertex buffer holds.
    static std::vector<vertex_t> Baked(const client::io::ModelFile::Mesh& mesh) {
        std::vector<vertex_t> out;
        if (!mesh.vertex_buffer)
            return out;
        out.resize(mesh.vertex_buffer->GetSize() / sizeof(vertex_t));
        std::memcpy(static_cast<void*>(out.data()), mesh.vertex_buffer->GetData(), out.size() * sizeof(vertex_t));
        return out;
    }

    int ErrorLines() const {
        int n = 0;
        for (const auto& line : framework.lines)
            n += line.level == 2;
        return n;
    }

    // One hostile file a case, read fresh through the cache by load: it must load, log the
    // case's line (one level-2 line a file) or nothing, and pass the case's own checks.
    template <class Case, std::size_t N, class Load>
    void ReadEach(const Case (&cases)[N], const std::string& name, Load load) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            framework.resources = std::make_shared<Manager<IResource>>();
            framework.lines.clear();
            files->Add(name, c.file);
            auto file = load(name);
            ASSERT_TRUE(file);
            if (c.logged) {
                EXPECT_TRUE(framework.Logged(2, c.logged));
                EXPECT_EQ(ErrorLines(), 1) << "one line per file";
            } else {
                EXPECT_EQ(ErrorLines(), 0);
            }
            c.check(*file);
        }
    }
};
