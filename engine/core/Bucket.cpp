#include "core/Bucket.h"
#include <unordered_set>
#include <boost/python/extract.hpp>
#include <boost/python/str.hpp>
#include "core/ScriptRef.h"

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

namespace {

// Every placeholder of text in place of shown, left to right without overlaps, in one pass.
std::string ReplaceAll(const std::string& text, const std::string& placeholder, const std::string& shown) {
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, from)) {
        result.append(text, from, at - from).append(shown);
        from = at + placeholder.size();
    }
    return result.append(text, from, std::string::npos);
}

}  // namespace

std::string Bucket::Format(const std::string& text) {
    std::string result = text;
    std::unordered_set<std::string> filled;
    for (const std::string& name : PlaceholderNames(text)) {
        // A name met again is filled again only where an earlier value wrote its placeholder
        // back: a text repeating one placeholder costs one look-up, not one per repetition.
        const std::string placeholder = "{" + name + "}";
        if (!filled.insert(name).second && result.find(placeholder) == std::string::npos)
            continue;
        const std::string shown = bp::extract<std::string>(bp::str(GetAttribute(name)));
        result = ReplaceAll(result, placeholder, shown);
    }
    return result;
}

void Bucket::AddListener(const std::string& text, ICallback* callback) {
    for (const std::string& name : PlaceholderNames(text))
        variables[name].listeners.push_back(callback);
    callback->Notify();
}

void Bucket::RemoveListener(ICallback* callback) {
    ++removals;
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
    ++stores;
    ReplaceShare(variables[name].value, value);
    NotifyListeners(name);
}

// A listener may unregister itself or others while being notified: each one is called only
// while it is still registered. The registrations are asked for anew only after one ended.
void Bucket::NotifyListeners(const std::string& name) {
    auto found = variables.find(name);
    if (found == variables.end())
        return;
    const std::vector<ICallback*> snapshot(found->second.listeners.begin(), found->second.listeners.end());
    const std::uint64_t taken_at = removals;
    std::uint64_t live_at = taken_at;
    std::unordered_set<ICallback*> live;
    for (ICallback* callback : snapshot) {
        if (removals != live_at) {
            found = variables.find(name);
            if (found == variables.end())
                return;
            live = std::unordered_set<ICallback*>(found->second.listeners.begin(), found->second.listeners.end());
            live_at = removals;
        }
        if (live_at == taken_at || live.count(callback))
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

void Bucket::Clear() {
    // The values go after the bucket is empty: a value's release may read or set a variable.
    ++removals;
    ReplaceShare(variables, decltype(variables)());
}

}  // namespace client
