// The resource cache shared by the launcher and the engine: strong references by name.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include "IObject.h"

template <class Base>
class Manager : public std::map<std::string, std::shared_ptr<Base>> {
public:
    // Find or create: constructs T(name) once per name. A name cached as another kind
    // yields an empty pointer rather than a wrongly typed one.
    template <class T>
    std::shared_ptr<T> Get(const std::string& name) {
        return Get<T>(name, name);
    }

    // The same under a key of its own: constructs T(name) once per key, so that several
    // names of one thing can share one entry.
    template <class T>
    std::shared_ptr<T> Get(const std::string& key, const std::string& name) {
        std::shared_ptr<Base>& entry = (*this)[key];
        if (!entry)
            entry = std::make_shared<T>(name);
        return std::dynamic_pointer_cast<T>(entry);
    }

    // Whether the name holds a resource. The empty entry a failed Get leaves behind holds
    // nothing, so it counts as absent here and in Add.
    bool Contains(const std::string& name) const {
        auto found = this->find(name);
        return found != this->end() && found->second;
    }

    // Files the resource under the name only when the name holds none: a cached resource is
    // never replaced, so everyone who already holds it keeps holding the one in the cache.
    bool Add(const std::string& name, std::shared_ptr<Base> resource) {
        if (!resource)
            return false;
        std::shared_ptr<Base>& entry = (*this)[name];
        if (entry)
            return false;
        entry = std::move(resource);
        return true;
    }
};
