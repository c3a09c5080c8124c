/*
 * Stores each named setting as its text plus float, int and bool forms, parsed once when it is
 * set; a getter asking for an unknown name inserts an empty entry and reads its zero forms.
 */
#include "launcher/Variables.h"
#include <strings.h>
#include <cstdlib>

Variables::Value Variables::Parse(const std::string& text) {
    Value value;
    value.float_value = static_cast<float>(std::atof(text.c_str()));
    value.int_value = std::atoi(text.c_str());
    // True for "true" in any case or a positive leading integer: "3" and "2x" are true, but "0.5"
    // is false because atoi gives 0.
    value.bool_value = strcasecmp(text.c_str(), "true") == 0 || value.int_value > 0;
    value.text = text;
    return value;
}

Variables::Value& Variables::FindOrInsert(const std::string& name) {
    auto found = values_.find(name);
    if (found == values_.end())
        found = values_.emplace(name, Parse(std::string())).first;
    return found->second;
}

float Variables::GetFloat(const std::string& name) { return FindOrInsert(name).float_value; }
int Variables::GetInt(const std::string& name) { return FindOrInsert(name).int_value; }
bool Variables::GetBool(const std::string& name) { return FindOrInsert(name).bool_value; }
const std::string& Variables::GetString(const std::string& name) { return FindOrInsert(name).text; }

void Variables::Set(const std::string& name, const std::string& value) {
    FindOrInsert(name) = Parse(value);
}

IVariables* CreateVariables() { return new Variables(); }
