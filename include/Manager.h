// The resource cache shared by the launcher and the engine: strong references by name.
#pragma once
#include <map>
#include <memory>
#include <string>
#include "IObject.h"

template <class Base>
class Manager : public std::map<std::string, std::shared_ptr<Base>> {
public:
    // Find or create: constructs T(name) once per name. A name cached as another kind
    // yields an empty pointer rather than a wrongly typed one.
    template <class T>
    std::shared_ptr<T> Get(const std::string& name) {
        std::shared_ptr<Base>& entry = (*this)[name];
        if (!entry)
            entry = std::make_shared<T>(name);
        return std::dynamic_pointer_cast<T>(entry);
    }
};
