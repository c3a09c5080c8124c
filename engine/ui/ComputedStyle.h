// What one style application works out for a widget: the computed class its children take over
// from, its style record before the "auto" margins are resolved, and the sheet's ancestor parts
// it matched. All of it follows from the application's inputs alone (the sheet, the properties
// the parent hands down, the rules that matched the widget and the ancestor parts that did), so
// the widgets whose inputs are the same share one: a hundred thousand buttons of one sheet keep
// one property map and read each value of it once. A computed style is kept while a widget
// holds it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "foundation/css.h"
#include "ui/Widget.h"

namespace client {

class ComputedStyle : public std::enable_shared_from_this<ComputedStyle> {
public:
    struct Inputs {
        std::shared_ptr<shared::css::Sheet> sheet;  // null: no sheet above the widget
        // What the parent hands down (PassedOn); null: no parent, or nothing to take over.
        std::shared_ptr<const ComputedStyle> parent;
        const std::vector<const shared::css::Class*>& rules;  // those that matched, in sheet order
        const std::vector<std::uint32_t>& ancestor_parts;   // the numbers of those that matched
    };

    // The computed style kept for these inputs, or null when there is none.
    static std::shared_ptr<const ComputedStyle> Find(const Inputs& inputs);
    // A new one for these inputs, for the application to fill in before it is kept.
    static std::shared_ptr<ComputedStyle> Make(const Inputs& inputs);
    // From now on Find gives it for its inputs, as long as some widget holds it. inherits_alone:
    // its inherited properties are exactly those of its parent input (it adds none).
    static void Keep(ComputedStyle& made, bool inherits_alone);
    // What a widget of this style hands its children, as their inputs name it: a computed
    // style with the same inherited properties, the nearest above it that has them (so that a
    // chain whose levels add nothing to take over finds one style for all its levels).
    static std::shared_ptr<const ComputedStyle> PassedOn(const std::shared_ptr<const ComputedStyle>& style);

    ~ComputedStyle();
    ComputedStyle(const ComputedStyle&) = delete;
    ComputedStyle& operator=(const ComputedStyle&) = delete;

    // The parent's inherited properties with the matched rules written over them.
    shared::css::Class computed;
    Widget::Style style;
    std::uint8_t auto_margins = 0;  // the margins given as "auto", as Widget keeps them
    std::vector<std::uint32_t> ancestor_parts;
    // The declarations every application reads again into the widget's own record, names and
    // values: the sounds, which the sound system hands out to each reader.
    std::vector<std::pair<std::string, std::string>> read_each_time;

private:
    ComputedStyle() = default;
    bool Same(const Inputs& inputs) const;

    std::size_t hash = 0;
    bool kept = false;
    bool passes_parents_on = false;  // its inherited properties are those of its parent input
    // Held, so that no other sheet or parent style takes their addresses while this one is
    // found by them. A chain of parents is let go of one at a time (see the destructor).
    std::shared_ptr<shared::css::Sheet> sheet;
    mutable std::shared_ptr<const ComputedStyle> parent;
    std::vector<const shared::css::Class*> rules;
};

}  // namespace client
