// Parsed style sheets: one Class per selector of every rule, its shorthands already expanded.
// What the properties mean, and how selectors match widgets, is the user interface's business.
#pragma once
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Resource.h"
#include "foundation/strings.h"

namespace shared {
namespace css {

// One simple selector, such as Button#ok.big:hover.
struct SelectorPart {
    std::string element = "*";
    std::string id = "*";
    std::list<std::string> classes;  // sorted, case-sensitive
    std::list<std::string> pseudos;  // sorted, case-sensitive
};

class Class {
public:
    typedef std::map<std::string, std::string, ignorecase_less> Properties;
    typedef std::pair<std::string, std::string> Declaration;

    Class() : Class("*") {}
    explicit Class(const std::string& selector);

    // A new Class of this selector: these properties with every one of the other's written over them.
    Class Merge(const Class& other) const;
    // The other's properties written over these; the selector stays.
    Class& operator+=(const Class& other);

    // Writes what the declaration stands for: a shorthand its longhand properties, anything else
    // the first word of its value.
    void Set(const Declaration& declaration) { Set(properties, declaration); }
    static void Set(Properties& properties, const Declaration& declaration);

    // Removes the property of that name, ignoring case; an absent name is ignored.
    void Erase(const std::string& name) { properties.erase(name); }

    Properties properties;
    std::string selector;
    std::list<SelectorPart> parts;  // the rightmost simple selector first
    // Where a sheet's Class had each property written: the line (from 1) of its declaration,
    // so that a value the user interface cannot take can be reported where it stands. Merges
    // leave it alone; Classes not read from a file have none.
    std::map<std::string, int, ignorecase_less> lines;
};

// One style sheet file: its Classes in file order. Constructed whole or not at all.
class Sheet : public Resource, public std::list<Class> {
public:
    // Throws std::runtime_error "Error loading stylesheet NAME" for a missing file and
    // "Parsing of NAME failed at line N" for a text the grammar does not accept.
    explicit Sheet(const std::string& name);
};

// Splits at runs of white space the way selectors and values are split: a text that begins or
// ends with white space gives an empty word there, and an empty text one empty word.
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace css
}  // namespace shared
