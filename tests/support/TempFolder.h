// A scratch folder for one test, removed with everything in it when the test ends; and one that
// is the current folder while it lives, for code that writes where it runs (screenshots).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class TempFolder {
public:
    // The folder is made in the system's temporary folder, its name the prefix and six
    // characters of its own.
    explicit TempFolder(const std::string& prefix = "lm-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(&pattern[0]))
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path of a file or folder inside, with its parent folders made.
    std::string Make(const std::string& relative) const {
        std::filesystem::path full = std::filesystem::path(path) / relative;
        std::filesystem::create_directories(full.parent_path());
        return full.string();
    }

    std::string path;
};

// A fresh folder that is the current folder until the object goes; then the folder the test
// was in is current again and the scratch folder is removed.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "lm-test")
        : folder(prefix), path(folder.path), previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    TempFolder folder;

public:
    std::filesystem::path path;

private:
    std::filesystem::path previous;
};
