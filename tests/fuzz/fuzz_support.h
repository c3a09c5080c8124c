// A registry with an in-memory file system, set up once per fuzzing process.
#pragma once
#include <memory>
#include <string>
#include "foundation/framework.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

inline FakeFramework& FuzzFramework() {
    static FakeFramework framework;
    static bool installed = [] {
        framework.file_system = std::make_shared<MemoryFileSystem>();
        SetFramework(&framework);
        return true;
    }();
    (void)installed;
    framework.lines.clear();  // a long run would otherwise keep every logged line
    return framework;
}

inline MemoryFileSystem& FuzzFiles() {
    return static_cast<MemoryFileSystem&>(*FuzzFramework().file_system);
}
