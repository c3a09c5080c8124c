#include "core/Bucket.h"
#include <algorithm>
#include <boost/python/extract.hpp>
#include <boost/python/str.hpp>

namespace bp = boost::python;

namespace client {

Bucket* CreateBucket() { return new Bucket(); }

std::vector<std::string> Bucket::PlaceholderNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0, end = 0;
    while (end != std::string::npos) {
        if (end > start)
            names.push_back(text.substr(start + 1, end - start - 1));
        start = text.find('{', end);
        if (start == std::string::npos)
            break;
        end = text.find('}', start);
    }
    return names;
}

std::string Bucket::Format(const std::string& text) {
    std::string result = text;
    for (const std::string& name : PlaceholderNames(text)) {
        const std::string shown = bp::extract<std::string>(bp::str(GetAttribute(name)));
        const std::string placeholder = "{" + name + "}";
        for (std::size_t at = result.find(placeholder); at != std::string::npos;
             at = result.find(placeholder, at + shown.size())) {
            result.replace(at, placeholder.size(), shown);
        }
    }
    return result;
}

void Bucket::AddListener(const std::string& text, ICallback* callback) {
    for (const std::string& name : PlaceholderNames(text))
        variables[name].listeners.push_back(callback);
    callback->Notify();
}

void Bucket::RemoveListener(ICallback* callback) {
    for (auto& entry : variables)
        entry.second.listeners.remove(callback);
}

bp::object Bucket::GetAttribute(const std::string& name) const {
    auto found = variables.find(name);
    return found == variables.end() ? bp::object() : found->second.value;
}

void Bucket::SetAttribute(const std::string& name, const bp::object& value) {
    // A handler may clear the bucket or register more variables, so the variable is
    // looked up again after every step that runs foreign code.
    variables[name].changed.Invoke(bp::str(name), value);
    variables[name].value = value;

    // A listener may unregister itself or others while being notified: each one is called
    // only while it is still registered.
    const std::list<ICallback*> snapshot = variables[name].listeners;
    for (ICallback* callback : snapshot) {
        auto found = variables.find(name);
        if (found == variables.end())
            break;
        const std::list<ICallback*>& live = found->second.listeners;
        if (std::find(live.begin(), live.end(), callback) != live.end())
            callback->Notify();
    }
}

void Bucket::AddHandler(const std::string& name, const bp::object& handler) {
    variables[name].changed += handler;
}

void Bucket::RemoveHandler(const std::string& name, const bp::object& handler) {
    auto found = variables.find(name);
    if (found != variables.end())
        found->second.changed -= handler;
}

void Bucket::Clear() { variables.clear(); }

}  // namespace client
