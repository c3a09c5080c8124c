// For the bindings of classes that own events: each event is a read-write attribute.
// Reading gives the owner's event itself (kept alive by the owner's Python object), assigning
// copies the assigned Event into it, so `owner.Click += handler` changes the owner's event
// and assigns it back onto itself, which copies nothing.
#pragma once
#include <boost/python.hpp>
#include "core/Event.h"

namespace client {

template <class Class, class Owner>
void DefEvent(Class& bound, const char* name, Event Owner::*member) {
    namespace bp = boost::python;
    bound.add_property(name, bp::make_getter(member, bp::return_internal_reference<>()),
                       bp::make_setter(member));
}

}  // namespace client
