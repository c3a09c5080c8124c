// The script variable bucket: named Python values, each with a change event and listeners.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>
#include "IBucket.h"
#include "core/Event.h"

namespace client {

class Bucket : public IBucket {
public:
    struct Variable {
        std::list<ICallback*> listeners;  // not owned; one entry per registration
        boost::python::object value;      // None until first assigned
        Event changed;
    };

    std::string Format(const std::string& text) override;
    void AddListener(const std::string& text, ICallback* callback) override;
    void RemoveListener(ICallback* callback) override;

    boost::python::object GetAttribute(const std::string& name) const;
    // Fires the change event (handlers still read the old value), stores, then notifies.
    void SetAttribute(const std::string& name, const boost::python::object& value);
    void AddHandler(const std::string& name, const boost::python::object& handler);
    void RemoveHandler(const std::string& name, const boost::python::object& handler);
    void Clear();

    // The names written in braces in the text, in order, with repetitions.
    static std::vector<std::string> PlaceholderNames(const std::string& text);

    // Counts the values stored: a listener registered once per placeholder hears a change once
    // per registration, and formats its text at the first of them only.
    std::uint64_t Stores() const { return stores; }

private:
    using Variables = std::map<std::string, Variable>;

    void NotifyListeners(const std::string& name);
    // Lets go of a variable that holds no value, no listener and no handler: it reads as one
    // never set, and a game that shows or listens to ever new names would otherwise keep every
    // name it ever used.
    void ForgetIfUnused(Variables::iterator variable);
    void ForgetIfUnused(const std::string& name);
    // What the variable's value shows in a text: its str().
    std::string Shows(const std::string& name);

    // Where one registration of a listener stands: a listener is found by what it registered,
    // so ending its registrations costs the same however many variables the bucket holds.
    struct Registration {
        Variables::iterator variable;  // nodes of a map never move
        std::list<ICallback*>::iterator at;
    };

    Variables variables;
    std::unordered_map<ICallback*, std::vector<Registration>> registrations;
    std::uint64_t stores = 0;
    std::uint64_t removals = 0;  // listener registrations ended (RemoveListener, Clear)
};

Bucket* CreateBucket();

}  // namespace client
