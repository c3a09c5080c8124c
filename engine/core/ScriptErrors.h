// Messages that name what a script got wrong. The binding layer's own errors for a bad
// argument quote C++ signatures: a property set with a value of the wrong type names neither
// the class nor the property, and a constructor keyword that is misspelled or cannot be
// converted is not named at all. The module body calls this once, after every family has
// registered, to name each property's accessors after their class and property and to give
// each class's constructor a message that names the keyword (and its value).
#pragma once

namespace client {

void NameScriptErrors();

}  // namespace client
