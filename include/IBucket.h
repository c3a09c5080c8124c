// The script variable store as engine code sees it: texts with variable names in braces
// are filled from it, and listeners hear when a variable they show changes.
#pragma once
#include <string>
#include "IObject.h"

// A listener of bucket variables (a widget's text binding, for one).
struct ICallback : IObject {
    virtual void Notify() = 0;
};

struct IBucket : IObject {
    // The text with every "{name}" replaced by the text of the variable of that name.
    virtual std::string Format(const std::string& text) = 0;
    // Registers the callback on every variable named in braces in the text (once per
    // occurrence) and notifies it once right away.
    virtual void AddListener(const std::string& text, ICallback* callback) = 0;
    // Removes every registration of the callback.
    virtual void RemoveListener(ICallback* callback) = 0;
};
