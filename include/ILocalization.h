// Localised texts by key.
#pragma once
#include <string>
#include "IObject.h"

struct ILocalization : IObject {
    // The text of the key (compared upper-cased); a key without an entry comes back as
    // the very string passed in, so keep the argument alive while using the result.
    virtual const std::string& GetString(const std::string& key) = 0;
};
