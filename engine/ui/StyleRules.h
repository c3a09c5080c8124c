// The rules of a style sheet filed by what the parts of their selectors name, so that styling
// a widget tries only the rules that can match it rather than every rule of the sheet.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "foundation/css.h"

namespace client {

class StyleRules {
public:
    // One selector part that can match a widget: a rule's rightmost part, or one of the parts
    // after it (those that name ancestors). order counts them in the sheet's order.
    struct Entry {
        std::uint32_t order;
        const shared::css::Class* rule;
        const shared::css::SelectorPart* part;
    };
    // What a widget offers a selector part: its id, its classes and its class name.
    struct Names {
        const std::string& id;
        const std::list<std::string>& classes;
        const std::string& element;
    };

    explicit StyleRules(const shared::css::Sheet& sheet);

    // The sheet's rules filed, built once for each sheet and kept while the sheet lives.
    static const StyleRules& Of(const std::shared_ptr<shared::css::Sheet>& sheet);

    // The rules whose rightmost part can match a widget of these names, in sheet order (all
    // others cannot match it); the same for the ancestor parts.
    void Rules(const Names& names, std::vector<Entry>& out) const { Collect(rules, names, out); }
    void AncestorParts(const Names& names, std::vector<Entry>& out) const {
        Collect(ancestors, names, out);
    }
    std::uint32_t AncestorPartCount() const { return ancestor_count; }

private:
    // A part is filed under its id when it names one, else its first class, else its element;
    // a part that names none of them (the universal selector, or pseudo-states alone) goes in
    // the general list. Names are kept upper-cased, as matching ignores case.
    struct Files {
        std::unordered_map<std::string, std::vector<Entry>> ids, classes, elements;
        std::vector<Entry> general;
        void Add(const Entry& entry);
    };
    static void Collect(const Files& files, const Names& names, std::vector<Entry>& out);

    Files rules, ancestors;
    std::uint32_t ancestor_count = 0;
};

}  // namespace client
