#include "ui/ComputedStyle.h"
#include <functional>
#include <unordered_map>

namespace client {

namespace {

// The computed styles kept, by the hash of their inputs. Never destroyed: widgets held by
// other static objects may let go of theirs after it would have been.
std::unordered_multimap<std::size_t, ComputedStyle*>& Table() {
    static auto* const table = new std::unordered_multimap<std::size_t, ComputedStyle*>;
    return *table;
}

std::size_t Mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

std::size_t HashOf(const ComputedStyle::Inputs& inputs) {
    std::hash<const void*> address;
    std::size_t h = Mix(address(inputs.sheet.get()), address(inputs.parent.get()));
    for (const shared::css::Class* rule : inputs.rules) h = Mix(h, address(rule));
    h = Mix(h, inputs.rules.size());
    for (std::uint32_t part : inputs.ancestor_parts) h = Mix(h, part);
    return h;
}

}  // namespace

std::shared_ptr<const ComputedStyle> ComputedStyle::Find(const Inputs& inputs) {
    auto [at, end] = Table().equal_range(HashOf(inputs));
    for (; at != end; ++at)
        if (at->second->Same(inputs))
            if (std::shared_ptr<const ComputedStyle> found = at->second->weak_from_this().lock())
                return found;
    return nullptr;
}

std::shared_ptr<ComputedStyle> ComputedStyle::Make(const Inputs& inputs) {
    std::shared_ptr<ComputedStyle> made(new ComputedStyle);
    made->hash = HashOf(inputs);
    made->sheet = inputs.sheet;
    made->parent = inputs.parent;
    made->rules = inputs.rules;
    made->ancestor_parts = inputs.ancestor_parts;
    return made;
}

std::shared_ptr<const ComputedStyle> ComputedStyle::PassedOn(
    const std::shared_ptr<const ComputedStyle>& style) {
    return style && style->passes_parents_on ? style->parent : style;
}

void ComputedStyle::Keep(ComputedStyle& made, bool inherits_alone) {
    if (made.kept) return;
    made.passes_parents_on = inherits_alone;
    Table().emplace(made.hash, &made);
    made.kept = true;
}

bool ComputedStyle::Same(const Inputs& inputs) const {
    return sheet == inputs.sheet && parent == inputs.parent && rules == inputs.rules &&
           ancestor_parts == inputs.ancestor_parts;
}

ComputedStyle::~ComputedStyle() {
    if (kept) {
        auto [at, end] = Table().equal_range(hash);
        for (; at != end; ++at)
            if (at->second == this) {
                Table().erase(at);
                break;
            }
    }
    // A chain of styles nested as deep as the widgets are (each held only by the one below it)
    // goes in this loop, not each in its child's destructor.
    std::shared_ptr<const ComputedStyle> up = std::move(parent);
    while (up && up.use_count() == 1) {
        std::shared_ptr<const ComputedStyle> next = std::move(up->parent);
        up = std::move(next);
    }
}

}  // namespace client
