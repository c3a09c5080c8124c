// The registry the model tests run on: files in memory, a fresh resource cache, a recording
// renderer whose bone index scale is 3, and the model's texture "models/skin".
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "BlockWriter.h"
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
};
