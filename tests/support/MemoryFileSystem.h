// A file system for tests: files held in memory by exact name, opened raw or in text mode
// (a UTF-16 file with a byte-order mark turned into its UTF-8, a UTF-8 mark dropped, as the real
// one does). Missing files give an empty pointer and log nothing.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "IFileSystem.h"
#include "Utf16.h"

class MemoryFile : public IFile {
public:
    MemoryFile(std::string name, std::vector<unsigned char> bytes)
        : name(std::move(name)), bytes(std::move(bytes)) {}
    const std::string& GetName() const override { return name; }
    const unsigned char* GetData() const override { return bytes.empty() ? nullptr : bytes.data(); }
    int GetSize() const override { return static_cast<int>(bytes.size()); }
    std::vector<unsigned char>& GetBytes() override { return bytes; }

private:
    std::string name;
    std::vector<unsigned char> bytes;
};

class MemoryFileSystem : public IFileSystem {
public:
    std::map<std::string, std::vector<unsigned char>> files;
    std::vector<std::string> paths;  // what AddPath was given
    int opens = 0;                   // every Open call, found or not

    void Add(const std::string& name, const std::string& text) {
        files[name] = std::vector<unsigned char>(text.begin(), text.end());
    }
    void Add(const std::string& name, std::vector<unsigned char> bytes) { files[name] = std::move(bytes); }

    void AddPath(const std::string& folder) override { paths.push_back(folder); }
    bool CheckFile(const std::string& name) override { return files.count(name) != 0; }

    std::shared_ptr<IFile> Open(const std::string& name, bool raw) override {
        ++opens;
        auto found = files.find(name);
        if (found == files.end())
            return nullptr;
        std::vector<unsigned char> bytes = found->second;
        if (!raw && bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            bytes.erase(bytes.begin(), bytes.begin() + 3);
        else if (const utf16::Order order = utf16::MarkOf(bytes.data(), bytes.size());
                 !raw && order != utf16::Order::None) {
            std::vector<unsigned char> text;
            utf16::AppendUtf8(bytes.data(), bytes.size(), order, text);
            bytes.swap(text);
        }
        return std::make_shared<MemoryFile>(name, std::move(bytes));
    }
};
