// A framework with an in-memory file system, set up once per fuzzing process.
#pragma once
#include <memory>
#include <string>
#include "foundation/framework.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

inline FakeFramework& FuzzFramework() {
    static FakeFramework framework;
    return framework;
}

inline MemoryFileSystem& FuzzFiles() {
    FakeFramework& framework = FuzzFramework();
    static std::shared_ptr<MemoryFileSystem> files = [&] {
        auto fs = std::make_shared<MemoryFileSystem>();
        framework.file_system = fs;
        SetFramework(&framework);
        return fs;
    }();
    framework.lines.clear();  // a long run would otherwise keep every logged line
    return *files;
}
