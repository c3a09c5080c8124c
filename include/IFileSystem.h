// Game files from the search folders and their numbered packages.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "IObject.h"

struct IFile : IResource {
    virtual const unsigned char* GetData() const = 0;  // null when the file holds no bytes
    virtual int GetSize() const = 0;
    virtual std::vector<unsigned char>& GetBytes() = 0;
};

struct IFileSystem : IObject {
    virtual void AddPath(const std::string& folder) = 0;
    virtual bool CheckFile(const std::string& name) = 0;
    // raw = false is the text mode: UTF-16 with a byte-order mark (either byte order) becomes
    // UTF-8 (Utf16.h), and a UTF-8 byte-order mark is dropped.
    virtual std::shared_ptr<IFile> Open(const std::string& name, bool raw) = 0;
    // The one name of the file Open(name) would read, the same for every spelling that reaches
    // it (another case, "./", "//" or "\\" in a loose file's name), so that a cache keyed on it
    // loads one file once. A name that reaches no file comes back as it is.
    virtual std::string Resolve(const std::string& name) { return name; }
};
