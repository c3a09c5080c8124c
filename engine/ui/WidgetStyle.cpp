// Style application: the property table, the value parsers, selector matching and the
// application itself, which turns the sheets above a widget into its style record.
//
// Sections:
//   value parsers
//   the property table
//   sheets and classes
//   selector matching
//   application
#include <boost/lexical_cast.hpp>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>
#include "IFramework.h"
#include "ISoundSystem.h"
#include "LogLevel.h"
#include "foundation/framework.h"
#include "foundation/math/Scalar.h"
#include "render/Material.h"
#include "ui/ComputedStyle.h"
#include "ui/StyleRules.h"
#include "ui/Widget.h"

namespace client {

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

// Upper-cased as ASCII on both sides, so the outcome never depends on the process's locale.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

struct Keyword {
    const char* text;
    int value;
};

// The first keyword equal to the whole text (no trimming) gives the value; none leaves the
// target as it was.
template <class T, std::size_t N>
void ParseKeyword(T* target, const std::string& value, const Keyword (&keywords)[N]) {
    for (const Keyword& k : keywords)
        if (SameIgnoringCase(value, k.text)) {
            *target = static_cast<T>(k.value);
            return;
        }
}

bool Contains(const std::list<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (SameIgnoringCase(n, name)) return true;
    return false;
}

// A whole number that does not fit 32 bits; reported with where it was written.
struct NumberOutOfRange : std::out_of_range {
    explicit NumberOutOfRange(const std::string& value)
        : std::out_of_range(value + " is out of range (" + std::to_string(INT32_MIN) + " to " +
                            std::to_string(INT32_MAX) + ")") {}
};

// A value that is no whole number, said in an author's words: the conversion's own names its
// library. A number with a unit after it is shown as it must be written.
struct NotANumber : std::invalid_argument {
    explicit NotANumber(const std::string& value) : std::invalid_argument(Words(value)) {}

    static std::string Words(const std::string& value) {
        std::size_t digits = value.size() > 1 && (value[0] == '+' || value[0] == '-') ? 1 : 0;
        const std::size_t sign = digits;
        while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
        const std::string text =
            value + " cannot be read: it takes a whole number (pixels), written without a unit";
        if (digits > sign && digits < value.size())
            return text + ": " + value.substr(0, digits) + ", not " + value;
        return text + ", such as 12 or -3";
    }
};

// Lexical Cast's exact rules: an optional sign and digits, nothing else, within 32 bits.
std::int32_t ReadInt(const std::string& value) {
    try {
        return boost::lexical_cast<std::int32_t>(value);
    } catch (const boost::bad_lexical_cast&) {
        std::size_t i = value.size() > 1 && (value[0] == '+' || value[0] == '-') ? 1 : 0;
        bool digits = i < value.size();
        for (; i < value.size(); ++i) digits = digits && value[i] >= '0' && value[i] <= '9';
        if (digits) throw NumberOutOfRange(value);
        throw NotANumber(value);
    }
}

}  // namespace

// --- value parsers -------------------------------------------------------------------------------

void Widget::ParseInt(int* target, const std::string& value) { *target = ReadInt(value); }

void Widget::ParseNegatedInt(int* target, const std::string& value) {
    const std::int32_t number = ReadInt(value);
    // The one value without a negation stays as it is rather than overflowing.
    *target = number == INT32_MIN ? number : -number;
}

void Widget::ParseString(std::string* target, const std::string& value) { *target = value; }

void Widget::ParseColor(math::Color* target, const std::string& value) {
    *target = math::Color(value);
}

void Widget::ParseMaterial(std::shared_ptr<const IMaterial>* target, const std::string& value) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<Manager<IResource>> cache = framework ? framework->GetResources() : nullptr;
    *target = cache ? cache->Get<Material>(value) : std::make_shared<Material>(value);
}

void Widget::ParseSound(std::shared_ptr<const ISound>* target, const std::string& value) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<ISoundSystem> sounds = framework ? framework->GetSoundSystem() : nullptr;
    *target = sounds ? sounds->LoadSound(value) : nullptr;
}

void Widget::ParseRepeat(IOverlay::Repeat* target, const std::string& value) {
    static const Keyword keywords[] = {{"ROUND", 1}, {"REPEAT", 2}, {"STRETCH", 3}};
    ParseKeyword(target, value, keywords);
}

void Widget::ParsePosition(position_t* target, const std::string& value) {
    static const Keyword keywords[] = {
        {"STATIC", 0}, {"ABSOLUTE", 1}, {"FIXED", 2}, {"RELATIVE", 3}, {"INHERIT", 4}};
    ParseKeyword(target, value, keywords);
}

void Widget::ParseFontStyle(fontstyle_t* target, const std::string& value) {
    static const Keyword keywords[] = {{"NORMAL", 0}, {"ITALIC", 1}, {"OBLIQUE", 1}};
    ParseKeyword(target, value, keywords);
}

void Widget::ParseAlign(IOverlay::Align* target, const std::string& value) {
    static const Keyword keywords[] = {{"LEFT", 1}, {"RIGHT", 2}, {"CENTER", 3}};
    ParseKeyword(target, value, keywords);
}

void Widget::ParseWhitespace(IOverlay::Whitespace* target, const std::string& value) {
    static const Keyword keywords[] = {{"NORMAL", 0}, {"NOWRAP", 1}};
    ParseKeyword(target, value, keywords);
}

void Widget::ParseFloatMode(float_t* target, const std::string& value) {
    static const Keyword keywords[] = {{"LEFT", 1}, {"RIGHT", 2}, {"NONE", 0}};
    ParseKeyword(target, value, keywords);
}

// --- the property table --------------------------------------------------------------------------

namespace {

using Style = Widget::Style;

template <class T, void (*Parse)(T*, const std::string&)>
std::unique_ptr<acceptor_t> Make(T* target) {
    return std::make_unique<acceptor<T>>(Parse, target);
}

std::unique_ptr<acceptor_t> MakeAcceptor(int* t) { return Make<int, &Widget::ParseInt>(t); }
std::unique_ptr<acceptor_t> MakeAcceptor(std::string* t) {
    return Make<std::string, &Widget::ParseString>(t);
}
std::unique_ptr<acceptor_t> MakeAcceptor(math::Color* t) {
    return Make<math::Color, &Widget::ParseColor>(t);
}
std::unique_ptr<acceptor_t> MakeAcceptor(std::shared_ptr<const IMaterial>* t) {
    return Make<std::shared_ptr<const IMaterial>, &Widget::ParseMaterial>(t);
}
std::unique_ptr<acceptor_t> MakeAcceptor(std::shared_ptr<const ISound>* t) {
    return Make<std::shared_ptr<const ISound>, &Widget::ParseSound>(t);
}
std::unique_ptr<acceptor_t> MakeAcceptor(IOverlay::Repeat* t) {
    return Make<IOverlay::Repeat, &Widget::ParseRepeat>(t);
}
std::unique_ptr<acceptor_t> MakeAcceptor(Widget::position_t* t) {
    return Make<Widget::position_t, &Widget::ParsePosition>(t);
}
std::unique_ptr<acceptor_t> MakeAcceptor(Widget::fontstyle_t* t) {
    return Make<Widget::fontstyle_t, &Widget::ParseFontStyle>(t);
}
std::unique_ptr<acceptor_t> MakeAcceptor(IOverlay::Align* t) {
    return Make<IOverlay::Align, &Widget::ParseAlign>(t);
}
std::unique_ptr<acceptor_t> MakeAcceptor(IOverlay::Whitespace* t) {
    return Make<IOverlay::Whitespace, &Widget::ParseWhitespace>(t);
}
std::unique_ptr<acceptor_t> MakeAcceptor(Widget::float_t* t) {
    return Make<Widget::float_t, &Widget::ParseFloatMode>(t);
}

struct Property {
    const char* name;
    bool inherited;
    void (*reset)(Style&);  // null for "right" and "bottom", which share "left" and "top"
    std::unique_ptr<acceptor_t> (*make)(Style&);
};

#define LM_PROPERTY(name, inherited, field, value)                                       \
    {name, inherited, [](Style& s) { s.field = value; },                               \
     [](Style& s) -> std::unique_ptr<acceptor_t> { return MakeAcceptor(&s.field); }}
#define LM_RESET(name, field, value) LM_PROPERTY(name, false, field, value)
#define LM_INHERITED(name, field, value) LM_PROPERTY(name, true, field, value)

const math::Color kWhite(0xFFFFFFFF);

const Property kProperties[] = {
    LM_RESET("border-top-width", borders.top.width, 0),
    LM_RESET("border-top-style", borders.top.style, std::string()),
    LM_RESET("border-top-color", borders.top.color, kWhite),
    LM_RESET("border-left-width", borders.left.width, 0),
    LM_RESET("border-left-style", borders.left.style, std::string()),
    LM_RESET("border-left-color", borders.left.color, kWhite),
    LM_RESET("border-bottom-width", borders.bottom.width, 0),
    LM_RESET("border-bottom-style", borders.bottom.style, std::string()),
    LM_RESET("border-bottom-color", borders.bottom.color, kWhite),
    LM_RESET("border-right-width", borders.right.width, 0),
    LM_RESET("border-right-style", borders.right.style, std::string()),
    LM_RESET("border-right-color", borders.right.color, kWhite),
    LM_RESET("border-image-source", borders.image, nullptr),
    LM_RESET("border-image-repeat", repeat, IOverlay::STRETCH),
    LM_RESET("background-color", background_color, math::Color(0u)),
    LM_RESET("background-image", background_image, nullptr),
    LM_RESET("background-padding", background_padding, 0),
    LM_RESET("margin-top", margin.top, 0),
    LM_RESET("margin-left", margin.left, 0),
    LM_RESET("margin-bottom", margin.bottom, 0),
    LM_RESET("margin-right", margin.right, 0),
    LM_RESET("padding-top", padding.top, 0),
    LM_RESET("padding-left", padding.left, 0),
    LM_RESET("padding-bottom", padding.bottom, 0),
    LM_RESET("padding-right", padding.right, 0),
    LM_RESET("max-width", max_width, 0),
    LM_RESET("min-width", min_width, 0),
    LM_RESET("position", position, Widget::STATIC),
    LM_RESET("top", top, 0),
    LM_RESET("left", left, 0),
    LM_RESET("width", width, 0),
    LM_RESET("height", height, 0),
    LM_RESET("snd-mouseup", sounds.mouseup, nullptr),
    LM_RESET("snd-mousedown", sounds.mousedown, nullptr),
    LM_RESET("snd-mouseenter", sounds.mouseenter, nullptr),
    LM_RESET("snd-mouseleave", sounds.mouseleave, nullptr),
    LM_INHERITED("color-min", color_min, kWhite),
    LM_INHERITED("color-max", color_max, kWhite),
    LM_INHERITED("highlight-color-min", highlight_color_min, kWhite),
    LM_INHERITED("highlight-color-max", highlight_color_max, kWhite),
    LM_INHERITED("direction", direction, std::string()),
    LM_INHERITED("font-family", font.family, std::string()),
    LM_INHERITED("font-size", font.size, 0),
    LM_INHERITED("font-style", font.style, Widget::FONT_NORMAL),
    LM_INHERITED("font-variant", font.variant, std::string()),
    LM_INHERITED("font-weight", font.weight, std::string()),
    LM_INHERITED("text-align", text.align, IOverlay::Left),
    LM_INHERITED("text-decoration", text.decoration, std::string()),
    LM_INHERITED("text-indent", text.indent, std::string()),
    LM_INHERITED("text-transform", text.transform, std::string()),
    LM_INHERITED("text-shadow-h-shadow", text.shadow.h, 0),
    LM_INHERITED("text-shadow-v-shadow", text.shadow.v, 0),
    LM_INHERITED("text-shadow-color", text.shadow.color, kWhite),
    LM_INHERITED("text-outline-h-outline", text.outline.h, 0),
    LM_INHERITED("text-outline-v-outline", text.outline.v, 0),
    LM_INHERITED("text-outline-color", text.outline.color, kWhite),
    LM_INHERITED("letter-spacing", letter_spacing, 0),
    LM_INHERITED("vertical-align", vertical_align, 0),
    LM_INHERITED("white-space", white_space, IOverlay::NORMAL),
    LM_INHERITED("line-height", line_height, 0),
    LM_RESET("float", float_mode, Widget::FLOAT_NONE),
    // Offsets from the far edges are the near offsets negated; they are never removed from
    // what a child takes over, so a parent's value reaches every descendant.
    {"right", true, nullptr,
     [](Style& s) -> std::unique_ptr<acceptor_t> {
         return Make<int, &Widget::ParseNegatedInt>(&s.left);
     }},
    {"bottom", true, nullptr,
     [](Style& s) -> std::unique_ptr<acceptor_t> {
         return Make<int, &Widget::ParseNegatedInt>(&s.top);
     }},
};

#undef LM_INHERITED
#undef LM_RESET
#undef LM_PROPERTY

// Property names to their rows, ignoring case; built once, since the table never changes.
const std::map<std::string, const Property*, ignorecase_less>& PropertyIndex() {
    static const std::map<std::string, const Property*, ignorecase_less> index = [] {
        std::map<std::string, const Property*, ignorecase_less> m;
        for (const Property& p : kProperties) m.emplace(p.name, &p);
        return m;
    }();
    return index;
}

void LogError(const char* text) {
    if (IClientFramework* framework = GetFramework()) framework->Log(LogLevel::Error, "%s", text);
}

// A value that cannot be read is told once for the declaration that wrote it, with its file,
// line, property and value, however many widgets the rule styles and however often they are
// styled again; a value a widget took over from its parent was told where the parent's rule
// wrote it. what: the value and why it was refused.
void LogBadValue(const shared::css::Sheet& sheet,
                 const std::vector<const shared::css::Class*>& matched, const std::string& name,
                 const std::string& what) {
    for (auto rule = matched.rbegin(); rule != matched.rend(); ++rule) {
        if (!(*rule)->properties.count(name)) continue;
        auto line = (*rule)->lines.find(name);
        const std::string where =
            line == (*rule)->lines.end() ? std::string("?") : std::to_string(line->second);
        const std::string text = sheet.GetName() + ", line " + where + ": " + name + " " + what;
        static std::set<std::string> told;
        if (told.insert(text).second) LogError(text.c_str());
        return;
    }
}

// What the sizes read from a style record: when an application leaves it as it was, the
// sizes worked out before still hold.
auto SizeFields(const Widget::Style& s) {
    return std::make_tuple(s.margin.top, s.margin.left, s.margin.bottom, s.margin.right,
                           s.padding.top, s.padding.left, s.padding.bottom, s.padding.right,
                           s.borders.top.width, s.borders.left.width, s.borders.bottom.width,
                           s.borders.right.width, s.width, s.height, s.min_width, s.max_width,
                           s.position, s.font.family, s.font.size, s.font.style,
                           s.letter_spacing);
}

}  // namespace

// --- sheets and classes --------------------------------------------------------------------------

void Widget::SetClasses(const std::string& value) {
    // Every white-space character separates: two in a row give an empty name between them.
    classes.clear();
    std::string piece;
    for (char c : value) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            classes.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    classes.push_back(piece);
    MarkSelectorsDirty();
}

void Widget::LoadStyle(const std::string& file_name) {
    if (file_name.empty()) return;
    IClientFramework* framework = GetFramework();
    std::shared_ptr<Manager<IResource>> cache = framework ? framework->GetResources() : nullptr;
    // A sheet that fails to load throws here, before anything of the widget has changed.
    std::shared_ptr<shared::css::Sheet> loaded =
        cache ? cache->Get<shared::css::Sheet>(file_name)
              : std::make_shared<shared::css::Sheet>(file_name);
    if (!loaded) throw std::runtime_error("Error loading stylesheet " + file_name);
    if (!sheet) ++sheets_held;
    sheet = std::move(loaded);
    MarkStyleDirty();
    restyle_below = true;
    StateChanged();
    InvalidateTransform(-1);
}

std::shared_ptr<shared::css::Sheet> Widget::GetStyleSheet() {
    if (sheet_at == state_changes) return sheet_known;
    // Up the tree to the first widget with a sheet, the root, or a widget that knows the answer.
    std::vector<Widget*> path;
    std::shared_ptr<shared::css::Sheet> nearest;
    for (Widget* w = this; w; w = w->GetParent()) {
        if (w->sheet_at == state_changes) {
            nearest = w->sheet_known;
            break;
        }
        path.push_back(w);
        if (w->sheet) {
            nearest = w->sheet;
            break;
        }
    }
    for (Widget* w : path) {
        w->sheet_known = nearest;
        w->sheet_at = state_changes;
    }
    return nearest;
}

// --- selector matching ---------------------------------------------------------------------------

namespace {

bool PartMatches(const shared::css::SelectorPart& part, const Widget& w,
                 const std::list<std::string>& classes, const std::list<std::string>& states) {
    if (part.element != "*" && !SameIgnoringCase(part.element, w.GetClassName())) return false;
    if (part.id != "*" && !SameIgnoringCase(part.id, w.GetId())) return false;
    for (const std::string& c : part.classes)
        if (!Contains(classes, c)) return false;
    for (const std::string& s : part.pseudos)
        if (!Contains(states, s)) return false;
    return true;
}

}  // namespace

bool Widget::MatchStyleClass(Widget& widget, shared::css::Class& into,
                             const shared::css::Class& rule) {
    if (!SelectorMatches(widget, rule)) return false;
    into += rule;
    return true;
}

bool Widget::SelectorMatches(Widget& widget, const shared::css::Class& rule) {
    auto part = rule.parts.begin();
    Widget* w = &widget;
    while (w && part != rule.parts.end()) {
        if (PartMatches(*part, *w, w->classes, w->states)) {
            ++part;
            w = w->GetParent();
        } else if (w == &widget) {
            return false;
        } else {
            w = w->GetParent();
            if (!w) return false;
        }
    }
    // Parts still waiting when the walk has passed the root found no ancestor: "Menu Button"
    // needs a Menu above the button, even when the button's parent is the root.
    return part == rule.parts.end();
}

// --- application ---------------------------------------------------------------------------------

namespace {

// Whether two computed classes hand children the same properties to take over: those the
// table does not know and the inherited ones, compared exactly.
bool SameInherited(const shared::css::Class::Properties& a, const shared::css::Class::Properties& b) {
    const auto& index = PropertyIndex();
    auto taken = [&index](const std::string& name) {
        auto row = index.find(name);
        return row == index.end() || row->second->inherited;
    };
    auto i = a.begin(), j = b.begin();
    for (;;) {
        while (i != a.end() && !taken(i->first)) ++i;
        while (j != b.end() && !taken(j->first)) ++j;
        if (i == a.end() || j == b.end()) return i == a.end() && j == b.end();
        if (i->first != j->first || i->second != j->second) return false;
        ++i;
        ++j;
    }
}

enum : std::uint8_t { kAutoLeft = 1, kAutoRight = 2, kAutoTop = 4, kAutoBottom = 8 };

}  // namespace

// An unforced application restyles only what its changes reach. The widget itself is
// restyled; each widget below it is restyled whole with its subtree (when a selector part
// that names ancestors matches the changed widget differently, or the widget moved or got a
// sheet), restyled alone (when what it takes over from its parent differs, or it is dirty
// itself), placed anew (when its parent's sizes may differ: auto margins and grid cells
// follow them) or left as it is with its subtree. The selectors of this engine's sheets see
// only the widget and its ancestors (the descendant combinator; no siblings), so nothing
// else can change. A forced application restyles the whole subtree.
void Widget::ApplyStyle(bool force) {
    if (!style_dirty && !force) return;
    SizeScope scope;
    if (!force) {
        // Dirty ancestors first, from the top down: each one's application restyles what its
        // changes reach, and the cell of a widget waits on its parent's width, so asking the
        // deepest of a dirty chain first would nest one application in another for every level.
        std::vector<Widget*> dirty;
        for (Widget* w = GetParent(); w; w = w->GetParent())
            if (w->style_dirty) dirty.push_back(w);
        for (auto it = dirty.rbegin(); it != dirty.rend(); ++it) (*it)->ApplyStyle(false);
        if (!style_dirty) return;
    } else {
        // This subtree is styled now with the inputs of ancestors whose own changes wait: their
        // applications cannot tell from what changed in them alone what this styling saw.
        for (Widget* w = GetParent(); w; w = w->GetParent())
            if (w->style_dirty) w->restyle_below = true;
    }

    enum Reach : std::uint8_t { Skip, Place, Own, Whole };
    // What reaching a widget does; the result is what its children get at least.
    auto visit = [](Widget* w, Reach reach) -> Reach {
        if (reach == Whole) {
            w->restyle_below = false;
            w->ApplyOwnStyle(false);
            return Whole;
        }
        if (reach == Place) {
            w->PlaceOwn();
            return Place;
        }
        const bool selectors_changed = w->selectors_dirty;
        const StyleChange change = w->ApplyOwnStyle();
        if (change.selectors) return Whole;
        if (selectors_changed) w->MarkSheetsBelowDirty();
        return change.inherited ? Own : change.sizes ? Place : Skip;
    };
    auto reach_of = [](Widget* w, Reach given) {
        const Reach own = w->restyle_below ? Whole : w->style_dirty ? Own : Skip;
        return std::max(given, own);
    };

    // The subtree from a stack of its own: each widget reached before its children, its layout
    // after theirs. Children are held while they restyle.
    struct Frame {
        Widget* widget;
        std::size_t begin, next, end;
        Reach below;
    };
    std::vector<std::shared_ptr<Widget>> held(children.begin(), children.end());
    std::vector<Frame> path{{this, 0, 0, held.size(), visit(this, force || restyle_below ? Whole : Own)}};
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next < top.end) {
            Widget* child = held[top.next++].get();
            const Reach reach = reach_of(child, top.below);
            if (reach == Skip) continue;
            const Reach below = visit(child, reach);
            const std::size_t begin = held.size();
            held.insert(held.end(), child->children.begin(), child->children.end());
            path.push_back({child, begin, begin, held.size(), below});
        } else {
            const Frame done = top;
            path.pop_back();
            done.widget->Layout();
            held.resize(done.begin);
        }
    }

    if (!force && !hover_ready) ApplyStyle(true);
}

const shared::css::Class& Widget::GetComputedStyle() const {
    static const shared::css::Class unstyled;
    return computed_style ? computed_style->computed : unstyled;
}

namespace {

// The style record before a sheet writes to it: every property at its reset value.
const Widget::Style& ResetStyle() {
    static const Widget::Style reset = [] {
        Widget::Style s;
        for (const Property& p : kProperties)
            if (p.reset) p.reset(s);
        s.background_color = math::Color(0u);
        return s;
    }();
    return reset;
}

// A sound is handed out to each widget that reads it, so every application reads it again.
bool ReadEachTime(const Property& row) { return std::strncmp(row.name, "snd-", 4) == 0; }

// Feeds one declaration to its field; a value that cannot be read is told where it was written
// and leaves the field as it was.
void Feed(const Property& row, const std::string& name, const std::string& value, Widget::Style& style,
          const shared::css::Sheet& sheet, const std::vector<const shared::css::Class*>& rules) {
    try {
        row.make(style)->Accept(value);
    } catch (const NumberOutOfRange& e) {
        LogBadValue(sheet, rules, name, e.what());
    } catch (const NotANumber& e) {
        LogBadValue(sheet, rules, name, e.what());
    } catch (const std::exception& e) {
        LogBadValue(sheet, rules, name, value + " cannot be read: " + e.what());
    }
}

// What an application with these inputs works out, kept for the next widget with the same.
std::shared_ptr<const ComputedStyle> Compute(const ComputedStyle::Inputs& inputs) {
    std::shared_ptr<ComputedStyle> made = ComputedStyle::Make(inputs);
    // The parent's computed class less the properties that are not inherited, taken over in
    // one ordered pass rather than copied and pruned; at the root, a class of no properties.
    // Then the matched rules, in the sheet's order, so the later rule wins.
    const auto& index = PropertyIndex();
    shared::css::Class& computed = made->computed;
    if (inputs.parent) {
        for (const auto& entry : inputs.parent->computed.properties) {
            auto row = index.find(entry.first);
            if (row == index.end() || row->second->inherited)
                computed.properties.emplace_hint(computed.properties.end(), entry);
        }
    }
    for (const shared::css::Class* rule : inputs.rules) computed += *rule;
    Widget::Style& style = made->style;
    style = ResetStyle();
    if (inputs.sheet) {
        // "auto" leaves a field at its default and is resolved by each widget for its margins.
        for (const auto& [name, value] : computed.properties) {
            auto row = index.find(name);
            if (row == index.end()) continue;
            if (SameIgnoringCase(value, "auto")) {
                const std::string_view n = row->second->name;
                made->auto_margins |= n == "margin-left"     ? kAutoLeft
                                      : n == "margin-right"  ? kAutoRight
                                      : n == "margin-top"    ? kAutoTop
                                      : n == "margin-bottom" ? kAutoBottom
                                                             : 0;
            } else if (ReadEachTime(*row->second)) {
                made->read_each_time.emplace_back(name, value);
            } else {
                Feed(*row->second, name, value, style, *inputs.sheet, inputs.rules);
            }
        }
    }
    static const shared::css::Class::Properties none;
    ComputedStyle::Keep(*made, SameInherited(inputs.parent ? inputs.parent->computed.properties : none,
                                             computed.properties));
    return made;
}

// What finding a widget's rules needs, kept from one application to the next so that an
// application allocates nothing; one nested in another (a size read while styling) finds the
// spare taken and makes its own.
struct MatchScratch {
    std::vector<StyleRules::Entry> candidates;
    std::vector<const shared::css::Class*> matched;
    std::vector<std::uint32_t> parts;
};
MatchScratch& SpareScratch() {
    // Never destroyed: a widget may be styled while the statics go at exit.
    static auto* const spare = new MatchScratch;
    return *spare;
}
struct BorrowedScratch {
    MatchScratch held = std::move(SpareScratch());
    ~BorrowedScratch() { SpareScratch() = std::move(held); }
};

}  // namespace

Widget::StyleChange Widget::ApplyOwnStyle(bool compare) {
    StyleChange change;
    change.sizes = sizes_dirty;
    style_dirty = sizes_dirty = selectors_dirty = false;
    if (selectors_marked) {
        selectors_marked = false;
        --selector_marks;
    }
    const auto sizes_before = SizeFields(style);

    // Only the rules filed under this widget's names can match it; they are tried in the
    // sheet's order. What they and the parent's computed style make is shared with every
    // widget that has the same; the one it replaces is kept until the children's share of
    // both is compared.
    BorrowedScratch scratch;
    MatchScratch& s = scratch.held;
    s.matched.clear();
    s.parts.clear();
    std::shared_ptr<shared::css::Sheet> found = GetStyleSheet();
    if (found) {
        const StyleRules& rules = StyleRules::Of(found);
        const std::string element = GetClassName();
        const StyleRules::Names names{id, classes, element};
        rules.Rules(names, s.candidates);
        for (const StyleRules::Entry& entry : s.candidates)
            if (SelectorMatches(*this, *entry.rule)) s.matched.push_back(entry.rule);
        rules.AncestorParts(names, s.candidates);
        for (const StyleRules::Entry& entry : s.candidates)
            if (PartMatches(*entry.part, *this, classes, states)) s.parts.push_back(entry.order);
        if (rules.AncestorPartCount() != 0) s.parts.push_back(rules.AncestorPartCount());
    }
    Widget* parent = GetParent();
    const ComputedStyle::Inputs inputs{
        found, parent ? ComputedStyle::PassedOn(parent->computed_style) : nullptr, s.matched, s.parts};
    std::shared_ptr<const ComputedStyle> before = std::move(computed_style);
    computed_style = ComputedStyle::Find(inputs);
    if (!computed_style) computed_style = Compute(inputs);
    const ComputedStyle& now = *computed_style;
    style = now.style;
    for (const auto& [name, value] : now.read_each_time)
        Feed(*PropertyIndex().at(name), name, value, style, *found, s.matched);
    auto_margins = now.auto_margins;
    ResolveAutoMargins();

    if (SizeFields(style) != sizes_before) {
        SizesChangedHere();
        change.sizes = true;
    }
    static const std::vector<std::uint32_t> no_parts;
    change.selectors = now.ancestor_parts != (before ? before->ancestor_parts : no_parts);
    if (compare && !children.empty() && before != computed_style) {
        static const shared::css::Class::Properties none;
        change.inherited = !SameInherited(before ? before->computed.properties : none,
                                          now.computed.properties);
    }

    PlaceInParent();
    return change;
}

void Widget::ResolveAutoMargins() {
    // Without a parent there is nothing to centre in: the margins stay 0.
    Widget* parent = GetParent();
    if (!parent || !auto_margins) return;
    SizesChangedHere();  // the sizes below see this application's record
    const int outer_width = GetOuterWidth();
    const int outer_height = GetOuterHeight(true);
    auto room = [](std::int64_t space, std::int64_t outer) { return math::SaturatedInt(double(space - outer)); };
    const int room_x = room(parent->GetWidth() / parent->columns, outer_width);
    const int room_y = room(parent->GetHeight(), outer_height);
    // On each axis, two "auto" sides share the room left and one alone takes all of it.
    auto share = [](bool first_auto, bool second_auto, int room, int& first, int& second) {
        if (first_auto)
            first = second_auto ? room / 2 : room;
        if (second_auto)
            second = first_auto ? room / 2 : room;
    };
    const auto is = [&](int side) { return (auto_margins & side) != 0; };
    share(is(kAutoLeft), is(kAutoRight), room_x, style.margin.left, style.margin.right);
    share(is(kAutoTop), is(kAutoBottom), room_y, style.margin.top, style.margin.bottom);
    SizesChangedHere();
}

void Widget::PlaceOwn() {
    if (auto_margins) {
        // As an application would: the auto margins are 0 while the outer sizes are measured.
        const auto sizes_before = SizeFields(style);
        if (auto_margins & kAutoLeft) style.margin.left = 0;
        if (auto_margins & kAutoRight) style.margin.right = 0;
        if (auto_margins & kAutoTop) style.margin.top = 0;
        if (auto_margins & kAutoBottom) style.margin.bottom = 0;
        ResolveAutoMargins();
        if (SizeFields(style) != sizes_before) SizesChangedHere();
    }
    PlaceInParent();
}

void Widget::PlaceInParent() {
    layout_offset = math::Vector2(0, 0);
    if (GetParent() && style.position != FIXED && style.position != ABSOLUTE) {
        InvalidateTransform(0);
        PlaceInGrid();
    }
}

void Widget::MarkSheetsBelowDirty() {
    int above = 0;
    for (Widget* w = this; w; w = w->GetParent())
        if (w->sheet) ++above;
    if (sheets_held <= above) return;
    std::vector<Widget*> pending;
    for (const std::shared_ptr<Widget>& child : children) pending.push_back(child.get());
    while (!pending.empty()) {
        Widget* w = pending.back();
        pending.pop_back();
        if (w->sheet) {
            w->style_dirty = true;
            w->restyle_below = true;
            SizesChanged();
            continue;
        }
        for (const std::shared_ptr<Widget>& child : w->children) pending.push_back(child.get());
    }
}

void Widget::UpdateStyle() {
    ApplyStyle(true);
    ApplyStyle(true);
}

}  // namespace client
