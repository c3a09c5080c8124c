#include "ui/StyleRules.h"
#include <algorithm>
#include <map>

namespace client {

namespace {

std::string Upper(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - ('a' - 'A'));
    return upper;
}

void Append(const std::unordered_map<std::string, std::vector<StyleRules::Entry>>& files,
            const std::string& key, std::vector<StyleRules::Entry>& out) {
    auto found = files.find(key);
    if (found != files.end()) out.insert(out.end(), found->second.begin(), found->second.end());
}

}  // namespace

void StyleRules::Files::Add(const Entry& entry) {
    const shared::css::SelectorPart* part = entry.part;
    if (!part)
        general.push_back(entry);
    else if (part->id != "*")
        ids[Upper(part->id)].push_back(entry);
    else if (!part->classes.empty())
        classes[Upper(part->classes.front())].push_back(entry);
    else if (part->element != "*")
        elements[Upper(part->element)].push_back(entry);
    else
        general.push_back(entry);
}

StyleRules::StyleRules(const shared::css::Sheet& sheet) {
    std::uint32_t order = 0;
    for (const shared::css::Class& rule : sheet) {
        // A rule without parts matches every widget.
        auto part = rule.parts.begin();
        rules.Add({order++, &rule, part == rule.parts.end() ? nullptr : &*part});
        if (part == rule.parts.end()) continue;
        for (++part; part != rule.parts.end(); ++part) ancestors.Add({ancestor_count++, &rule, &*part});
    }
}

void StyleRules::Collect(const Files& files, const Names& names, std::vector<Entry>& out) {
    out.clear();
    out.insert(out.end(), files.general.begin(), files.general.end());
    if (!files.ids.empty()) Append(files.ids, Upper(names.id), out);
    if (!files.elements.empty()) Append(files.elements, Upper(names.element), out);
    if (!files.classes.empty()) {
        // A class the widget lists twice (in any case) finds its rules once.
        std::vector<std::string> keys;
        for (const std::string& c : names.classes) keys.push_back(Upper(c));
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const std::string& key : keys) Append(files.classes, key, out);
    }
    // Each part is filed once, so the lists share no entry.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

const StyleRules& StyleRules::Of(const std::shared_ptr<shared::css::Sheet>& sheet) {
    // Filed by the sheet's address, with a weak reference that tells a sheet gone (and its
    // address perhaps reused) from the one filed; and its length, in case rules were added.
    struct Kept {
        std::weak_ptr<shared::css::Sheet> sheet;
        std::size_t size;
        std::unique_ptr<StyleRules> rules;
    };
    static std::map<const shared::css::Sheet*, Kept> kept;
    auto found = kept.find(sheet.get());
    if (found != kept.end() && found->second.sheet.lock() == sheet &&
        found->second.size == sheet->size())
        return *found->second.rules;
    for (auto it = kept.begin(); it != kept.end();)
        it = it->second.sheet.expired() ? kept.erase(it) : std::next(it);
    Kept& entry = kept[sheet.get()];
    entry = Kept{sheet, sheet->size(), std::make_unique<StyleRules>(*sheet)};
    return *entry.rules;
}

}  // namespace client
