// The framework the renderables' tests run on: files in memory, a fresh resource cache and a
// renderer-object manager, and a recording renderer.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "foundation/framework.h"
#include "render/RendererObjectManager.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "RecordingRenderer.h"

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        framework.file_system = files;
        framework.resources = std::make_shared<Manager<IResource>>();
        framework.renderer_objects = objects;
        SetFramework(&framework);
    }
    void TearDown() override {
        framework.resources.reset();
        objects->Clear(&renderer);
        SetFramework(nullptr);
    }

    // A TGA header of the given size followed by nothing: enough for the manager's size read.
    static std::vector<unsigned char> Tga(int width, int height) {
        std::vector<unsigned char> bytes(18, 0);
        bytes[2] = 2;
        bytes[12] = width & 0xFF;
        bytes[13] = width >> 8;
        bytes[14] = height & 0xFF;
        bytes[15] = height >> 8;
        bytes[16] = 32;
        return bytes;
    }

    // XML written with single quotes for readability; the reader takes double quotes.
    void AddXml(const std::string& name, std::string text) {
        for (char& c : text)
            if (c == '\'')
                c = '"';
        files->Add(name, text);
    }

    FakeFramework framework;
    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
    std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
    RecordingRenderer renderer;
};
