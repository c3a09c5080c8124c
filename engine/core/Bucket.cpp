#include "core/Bucket.h"
#include <algorithm>
#include <functional>
#include <unordered_map>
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

bool HasBraces(const std::string& text) { return text.find_first_of("{}") != std::string::npos; }

using Shown = std::unordered_map<std::string, std::string>;

// The text with each placeholder the scan finds in place of its name's value, in one pass. When
// neither the names nor the values hold a brace, this is what filling the names one after another
// gives: a value cannot make a placeholder, and every placeholder is one the scan finds.
std::string FillInOnePass(const std::string& text, const Shown& shown) {
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t start = text.find('{'); start != std::string::npos; start = text.find('{', from)) {
        const std::size_t end = text.find('}', start);
        if (end == std::string::npos)
            break;
        result.append(text, from, start - from).append(shown.at(text.substr(start + 1, end - start - 1)));
        from = end + 1;
    }
    return result.append(text, from, std::string::npos);
}

}  // namespace

std::string Bucket::Shows(const std::string& name) {
    return bp::extract<std::string>(bp::str(GetAttribute(name)));
}

std::string Bucket::Format(const std::string& text) {
    // Each name's value is asked once, in the order the names first appear.
    const std::vector<std::string> names = PlaceholderNames(text);
    Shown shown;
    bool braces = false;
    for (const std::string& name : names) {
        if (shown.count(name))
            continue;
        std::string value = Shows(name);
        braces = braces || HasBraces(name) || HasBraces(value);
        shown.emplace(name, std::move(value));
    }
    if (!braces)
        return FillInOnePass(text, shown);
    // Names and values with braces: the names are filled one after another, each in what the
    // earlier ones made. A name met again is filled again only where an earlier value wrote its
    // placeholder back.
    std::string result = text;
    std::unordered_set<std::string> filled;
    for (const std::string& name : names) {
        const std::string placeholder = "{" + name + "}";
        const bool again = !filled.insert(name).second;
        if (again && result.find(placeholder) == std::string::npos)
            continue;
        result = ReplaceAll(result, placeholder, again ? Shows(name) : shown.at(name));
    }
    return result;
}

void Bucket::AddListener(const std::string& text, ICallback* callback) {
    for (const std::string& name : PlaceholderNames(text)) {
        const Variables::iterator variable = variables.try_emplace(name).first;
        std::list<ICallback*>& listeners = variable->second.listeners;
        listeners.push_back(callback);
        registrations[callback].push_back(Registration{variable, std::prev(listeners.end())});
    }
    callback->Notify();
}

void Bucket::RemoveListener(ICallback* callback) {
    ++removals;
    auto found = registrations.find(callback);
    if (found == registrations.end())
        return;
    // A text names a variable as often as it likes: each variable is looked at once, after
    // every registration on it has ended.
    std::vector<Variables::iterator> ended;
    ended.reserve(found->second.size());
    for (const Registration& registration : found->second) {
        registration.variable->second.listeners.erase(registration.at);
        ended.push_back(registration.variable);
    }
    registrations.erase(found);
    const auto before = [](Variables::iterator a, Variables::iterator b) {
        return std::less<const void*>()(&*a, &*b);
    };
    std::sort(ended.begin(), ended.end(), before);
    ended.erase(std::unique(ended.begin(), ended.end()), ended.end());
    for (Variables::iterator variable : ended)
        ForgetIfUnused(variable);
}

void Bucket::ForgetIfUnused(Variables::iterator variable) {
    const Variable& held = variable->second;
    // Letting go of None and of an event without handlers runs no script code.
    if (held.listeners.empty() && held.value.is_none() && held.changed.Count() == 0)
        variables.erase(variable);
}

void Bucket::ForgetIfUnused(const std::string& name) {
    auto found = variables.find(name);
    if (found != variables.end())
        ForgetIfUnused(found);
}

bp::object Bucket::GetAttribute(const std::string& name) const {
    auto found = variables.find(name);
    return found == variables.end() ? bp::object() : found->second.value;
}

void Bucket::SetAttribute(const std::string& name, const bp::object& value) {
    // A handler may clear the bucket or register more variables, so the variable is
    // looked up again after every step that runs foreign code.
    EventSource source;
    source.name = name.c_str();
    source.variable = true;
    variables[name].changed.Invoke(source, bp::str(name), value);
    ++stores;
    ReplaceShare(variables[name].value, value);
    NotifyListeners(name);
    ForgetIfUnused(name);  // set to None, and nobody listening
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
    if (found == variables.end())
        return;
    // Comparing handlers runs script code, which may clear the bucket: the variable is looked
    // up again.
    found->second.changed -= handler;
    ForgetIfUnused(name);
}

void Bucket::Clear() {
    // The values go after the bucket is empty: a value's release may read or set a variable.
    // The registrations go first: they name places in the lists about to go.
    ++removals;
    registrations.clear();
    ReplaceShare(variables, decltype(variables)());
}

}  // namespace client
