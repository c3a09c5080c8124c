#pragma once
#include "IObject.h"

namespace shared {

// A resource whose name is fixed for its whole life: the cache files it under that name.
class Resource : public IResource {
public:
    explicit Resource(const std::string& name) : name(name) {}
    const std::string& GetName() const override { return name; }

private:
    std::string name;
};

}  // namespace shared
