// An allocation for something a script asked for that failed, with the words that say what
// was being made: the class, the property and the size. Scripts get it as a MemoryError with
// this text (the module registers the translation); C++ callers catch the std::bad_alloc it is.
#pragma once
#include <new>
#include <string>
#include <utility>

namespace client {

class MemoryShortage : public std::bad_alloc {
public:
    explicit MemoryShortage(std::string text) : message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};

}  // namespace client
