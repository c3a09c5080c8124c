// Named text settings with their number forms computed once when stored.
#pragma once
#include <string>
#include "IObject.h"

struct IVariables : IObject {
    virtual float GetFloat(const std::string& name) = 0;
    virtual int GetInt(const std::string& name) = 0;
    virtual bool GetBool(const std::string& name) = 0;
    virtual const std::string& GetString(const std::string& name) = 0;
    virtual void Set(const std::string& name, const std::string& value) = 0;
};
