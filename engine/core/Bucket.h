// The script variable bucket: named Python values, each with a change event and listeners.
#pragma once
#include <list>
#include <map>
#include <string>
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

private:
    std::map<std::string, Variable> variables;
};

Bucket* CreateBucket();

}  // namespace client
