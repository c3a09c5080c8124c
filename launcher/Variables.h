// Named text settings shared by the launcher, the console and the scene.
#pragma once
#include <map>
#include <string>
#include "IVariables.h"

class Variables : public IVariables {
public:
    float GetFloat(const std::string& name) override;
    int GetInt(const std::string& name) override;
    bool GetBool(const std::string& name) override;
    const std::string& GetString(const std::string& name) override;
    void Set(const std::string& name, const std::string& value) override;

private:
    // Every form is computed once when the value is stored; the getters never parse.
    struct Value {
        float float_value = 0.0f;
        int int_value = 0;
        bool bool_value = false;
        std::string text;
    };
    static Value Parse(const std::string& text);
    // A missing name is created with the empty value.
    Value& FindOrInsert(const std::string& name);

    std::map<std::string, Value> values_;  // names are case-sensitive
};

IVariables* CreateVariables();
