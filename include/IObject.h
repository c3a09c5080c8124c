// Roots of every interface that crosses a subsystem or deliverable boundary.
#pragma once
#include <string>

struct IObject {
    virtual ~IObject() {}
};

// A named resource: the name is its identity in the resource cache.
struct IResource : IObject {
    virtual const std::string& GetName() const = 0;
};
