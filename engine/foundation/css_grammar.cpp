/*
 * Parses style sheet text into css Classes by recursive descent over raw character pointers.
 * ParseStyleSheet builds one css_grammar for the text. StyleSheet reads rulesets until one fails,
 * and Ruleset reads a selector list, then a brace block of declarations. Each production gives
 * back the position after what it read, or null. skip_grammar is called between tokens to pass
 * white space and comments. The push_back_impl overloads then expand each declaration's shorthands
 * into the rule, and copy the finished rule once per comma-separated selector into the sheet.
 */
#include "foundation/css_grammar.h"
#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace parser {

using shared::css::Class;

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every property name a declaration may use. Names match exactly as written here, case included,
// so 'word-break-CJK' needs its capitals.
const char* const property_table[] = {
    "background", "background-attachment", "background-color", "background-image",
    "background-position", "background-repeat", "background-padding", "border", "border-collapse",
    "border-color", "border-spacing", "border-style", "border-width", "border-bottom",
    "border-bottom-color", "border-bottom-style", "border-bottom-width", "border-left",
    "border-left-color", "border-left-style", "border-left-width", "border-right",
    "border-right-color", "border-right-style", "border-right-width", "border-top",
    "border-top-color", "border-top-style", "border-top-width", "caption-side", "clear", "clip",
    "color", "color-min", "color-max", "content", "counter-increment", "counter-reset",
    "direction", "display", "float", "font", "font-size-adjust", "height", "line-height",
    "list-style-type", "marker-offset", "marks", "margin", "margin-bottom", "margin-left",
    "margin-right", "margin-top", "orphans", "widows", "outline", "outline-color", "outline-style",
    "outline-width", "page", "page-break-after", "page-break-before", "page-break-inside",
    "quotes", "size", "text-align", "text-decoration", "text-indent", "text-shadow",
    "text-outline", "unicode-bidi", "width", "white-space", "min-height", "min-width",
    "max-height", "max-width", "cursor", "position", "filter", "text-transform", "word-spacing",
    "letter-spacing", "align", "vertical-align", "padding", "padding-bottom", "padding-left",
    "padding-right", "padding-top", "list-style", "list-style-image", "list-style-position",
    "cellpadding", "cellspacing", "top", "right", "bottom", "left", "overflow", "visibility",
    "z-index", "scrollbar-base-color", "scrollbar-face-color", "scrollbar-highlight-color",
    "scrollbar-shadow-color", "scrollbar-3dlight-color", "scrollbar-arrow-color",
    "scrollbar-track-color", "scrollbar-darkshadow-color", "table-layout",
    "table-border-color-light", "table-border-color-dark", "empty-cells", "speak",
    "speak-punctuation", "azimuth", "elevation", "cue", "cue-after", "cue-before", "pause",
    "pause-after", "pause-before", "play-during", "speech-rate", "voice-family", "pitch",
    "pitch-range", "stress", "richness", "volume", "speak-header", "speak-numeral", "ascent",
    "bbox", "cap-height", "centerline", "definition-src", "descent", "font-family", "font-size",
    "font-stretch", "font-style", "font-variant", "font-weight", "mathline", "panose-1", "slope",
    "src", "stemh", "stemv", "topline", "unicode-range", "units-per-em", "widths", "x-height",
    "behavior", "background-clip", "background-size", "background-quantity", "background-spacing",
    "background-origin", "border-top-right-radius", "border-bottom-right-radius",
    "border-bottom-left-radius", "border-top-left-radius", "border-radius", "border-top-image",
    "border-right-image", "border-bottom-image", "border-left-image", "border-image",
    "border-top-left-image", "border-top-right-image", "border-bottom-right-image",
    "border-bottom-left-image", "border-corner-image", "border-top-fit-length",
    "border-right-fit-length", "border-bottom-fit-length", "border-left-fit-length",
    "border-top-fit-width", "border-right-fit-width", "border-bottom-fit-width",
    "border-left-fit-width", "border-fit-length", "border-fit-width", "border-fit",
    "border-top-left-fit-length", "border-top-right-fit-length", "border-bottom-right-fit-length",
    "border-bottom-left-fit-length", "border-top-left-fit-width", "border-top-right-fit-width",
    "border-bottom-right-fit-width", "border-bottom-left-fit-width", "border-corner-fit-length",
    "border-corner-fit-width", "border-corner-fit", "border-image-transform", "border-break",
    "box-shadow", "box-sizing", "box-width", "box-height", "clear-after", "crop", "display-model",
    "display-role", "fit", "fit-position", "float-displace", "indent-edge-reset", "marquee",
    "marquee-direction", "marquee-repetition", "marquee-speed", "marquee-style", "overflow-clip",
    "overflow-x", "overflow-y", "opacity", "color-profile", "rendering-intent", "font-effect",
    "font-emphasize", "font-emphasize-position", "font-emphasize-style", "font-smooth",
    "line-stacking-strategy", "line-stacking-ruby", "line-stacking-shift", "line-stacking",
    "alignment-adjust", "alignment-baseline", "baseline-shift", "dominant-baseline",
    "inline-box-align", "drop-initial-size", "drop-initial-value", "drop-initial-after-adjust",
    "drop-initial-after-align", "drop-initial-before-adjust", "drop-initial-before-align",
    "column-count", "column-width", "column-min-width", "column-width-policy", "column-gap",
    "column-rule", "column-rule-color", "column-rule-style", "column-rule-width", "column-span",
    "column-space-distribution", "ruby-align", "ruby-overhang", "ruby-position", "ruby-span",
    "glyph-orientation-horizontal", "glyph-orientation-vertical", "writing-mode", "text-script",
    "min-font-size", "max-font-size", "text-align-last", "text-justify", "text-justify-trim",
    "text-kashida-space", "line-break", "word-break", "word-break-CJK", "word-break-inside",
    "all-space-treatment", "linefeed-treatment", "text-overflow", "text-overflow-ellipsis",
    "text-overflow-mode", "white-space-treatment", "wrap-option", "kerning-mode",
    "kerning-pair-threshold", "punctuation-trim", "text-autospace", "text-line-through",
    "text-line-through-color", "text-line-through-mode", "text-line-through-style",
    "text-overline", "text-overline-color", "text-overline-mode", "text-overline-style",
    "text-underline", "text-underline-color", "text-underline-mode", "text-underline-position",
    "text-underline-style", "text-blink", "line-grid", "line-grid-mode", "line-grid-progression",
    "hanging-punctuation", "text-combine", "appearance", "resizer", "key-equivalent", "nav-index",
    "nav-up", "nav-right", "nav-down", "nav-left", "snd-mouseup", "snd-mousedown",
    "snd-mouseenter", "snd-mouseleave", "highlight-color", "highlight-color-min",
    "highlight-color-max",
};

// The table as a set of views, and the longest entry: a name is matched by trying the longest
// prefix first, which is the table's longest-match rule.
struct PropertySet {
    // The views point at the string literals of property_table, which have static storage, so they
    // stay valid for the whole program.
    std::unordered_set<std::string_view> names;
    std::size_t longest = 0;
    PropertySet() {
        for (const char* name : property_table) {
            names.insert(name);
            longest = std::max(longest, std::strlen(name));
        }
    }
};

// Built once, on first call, as a function-local static.
const PropertySet& Properties() {
    static const PropertySet set;
    return set;
}

}  // namespace

const std::vector<std::string>& PropertyNames() {
    static const std::vector<std::string> names(std::begin(property_table), std::end(property_table));
    return names;
}

// White space, "/*" to the first "*/", and "//" to the end of its line. A comment without its
// end (an unclosed "/*", a "//" on a last line without a line break) is not skipped.
class skip_grammar {
public:
    explicit skip_grammar(const char* end) : end(end) {}

    const char* operator()(const char* p) const {
        while (p != end) {
            if (IsSpace(*p)) {
                ++p;
                continue;
            }
            // A lone '/', or a '/' as the last byte, ends the skip with p left on it.
            if (*p != '/' || end - p < 2)
                break;
            if (p[1] == '*') {
                const char* close = BlockEnd(p + 2);
                // An unclosed block comment is left in place, and the grammar then meets its '/'
                // as an ordinary byte.
                if (!close)
                    break;
                p = close + 2;
            } else if (p[1] == '/') {
                const char* eol = LineEnd(p + 2);
                if (!eol)
                    break;
                // A CR LF pair is passed as one line break; a lone CR or LF is passed by itself.
                p = (*eol == '\r' && eol + 1 != end && eol[1] == '\n') ? eol + 2 : eol + 1;
            } else {
                break;
            }
        }
        return p;
    }

private:
    const char* BlockEnd(const char* p) const {
        while (end - p >= 2) {
            p = static_cast<const char*>(std::memchr(p, '*', static_cast<std::size_t>(end - p) - 1));
            if (!p)
                return nullptr;
            if (p[1] == '/')
                return p;
            ++p;
        }
        return nullptr;
    }
    const char* LineEnd(const char* p) const {
        for (; p != end; ++p)
            if (*p == '\n' || *p == '\r')
                return p;
        return nullptr;
    }

    const char* end;
};

// The rulesets of a style sheet. Each production takes a position and gives the position after
// what it read, or null; nothing is kept of a production that fails.
class css_grammar {
public:
    css_grammar(const char* begin, const char* end) : begin(begin), end(end), skip(end) {}

    bool StyleSheet(std::list<Class>& sheet, const char*& stop) {
        const char* p = begin;
        bool any = false;
        for (;;) {
            Class rule;
            const char* next = Ruleset(p, rule);
            if (!next)
                break;
            push_back_impl(sheet, rule);
            p = next;
            any = true;
        }
        // Trailing white space and comments after the last ruleset still count as a full parse. An
        // empty text gives true and no Classes.
        const char* rest = skip(p);
        if (rest == end)
            return true;
        // Sheet counts lines up to stop. After at least one good ruleset, stop is the end of the
        // last one read; otherwise it is the first byte that is neither space nor comment.
        stop = any ? p : rest;
        return false;
    }

private:
    bool At(const char* p, char c) const { return p != end && *p == c; }

    const char* Ruleset(const char* p, Class& rule) {
        const char* first = skip(p);
        const char* q = SelectorList(first);
        if (!q)
            return nullptr;
        // The selector text keeps everything between the compounds: commas, spaces and comments.
        // push_back_impl for the sheet later splits it at commas.
        rule = new_class_impl(std::string(first, q));
        q = skip(q);
        if (!At(q, '{'))
            return nullptr;
        ++q;
        Class::Declaration declaration;
        // The first declaration is optional, so '{}' and '{;}' are both accepted.
        if (const char* r = Declaration(q, declaration)) {
            // The recorded line is the line of the property name, found by skipping past the space
            // after the '{' or ';'.
            push_back_impl(rule, declaration, LineAt(skip(q)));
            q = r;
        }
        for (;;) {
            const char* s = skip(q);
            if (!At(s, ';'))
                break;
            const char* r = Declaration(s + 1, declaration);
            // When a ';' is not followed by a declaration, this loop ends with q still before that
            // ';', so the next loop can take it.
            if (!r)
                break;
            push_back_impl(rule, declaration, LineAt(skip(s + 1)));
            q = r;
        }
        // Stray semicolons before the '}' are passed. For 'color: red;; }' the second loop takes
        // both semicolons.
        for (;;) {
            const char* s = skip(q);
            if (!At(s, ';'))
                break;
            q = s + 1;
        }
        q = skip(q);
        // A missing '}' fails the whole ruleset, and StyleSheet stops before it.
        return At(q, '}') ? q + 1 : nullptr;
    }

    // A compound selector, then either a pseudo-class, which ends the list, or any number of
    // compound selectors, each after an optional "," and each with an optional pseudo-class
    // (a pseudo-class ends only the nested list it closes, so the list goes on after it).
    const char* SelectorList(const char* p) {
        const char* last = Compound(p);
        if (!last)
            return nullptr;
        if (const char* pseudo = Pseudo(last))
            return pseudo;
        for (;;) {
            const char* q = skip(last);
            // The comma is optional, so 'A B' and 'A, B' both read here as two compounds. Only the
            // later split at commas tells them apart.
            if (At(q, ','))
                q = skip(q + 1);
            // Traced for 'A, B:hover C {': A is read, and no pseudo follows it; then B and its
            // ':hover'; then C. At '{' Compound fails, and the end of C is returned.
            const char* next = Compound(q);
            if (!next)
                return last;
            last = next;
            if (const char* pseudo = Pseudo(last))
                last = pseudo;
        }
    }

    // Optionally "#" or ".", then a letter, "_" or "*", then letters, digits, "_", "-" or "*";
    // nothing skipped inside.
    const char* Compound(const char* p) const {
        // A '#' or '.' with no name after it fails the compound, because the next byte must start
        // one.
        if (At(p, '#') || At(p, '.'))
            ++p;
        if (p == end || !(IsLetter(*p) || *p == '_' || *p == '*'))
            return nullptr;
        for (++p; p != end; ++p) {
            const char c = *p;
            if (!(IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '*'))
                break;
        }
        return p;
    }

    // ":" and one or more letters; skippable material may stand after the ":", but the letters
    // are one word, so "Button:hover Label" does not read as the pseudo-class "hoverLabel".
    const char* Pseudo(const char* p) const {
        p = skip(p);
        if (!At(p, ':'))
            return nullptr;
        p = skip(p + 1);
        if (p == end || !IsLetter(*p))
            return nullptr;
        while (p != end && IsLetter(*p))
            ++p;
        return p;
    }

    const char* Declaration(const char* p, Class::Declaration& declaration) const {
        const char* name = skip(p);
        const char* q = PropertyName(name);
        if (!q)
            return nullptr;
        // declaration.first is written before the ':' check. Callers use the declaration only when
        // this returns non-null.
        declaration.first.assign(name, q);
        q = skip(q);
        if (!At(q, ':'))
            return nullptr;
        // The value is everything up to the next ";", whatever it holds.
        const char* value = skip(q + 1);
        // The search runs to the end of the whole text, not the rule. The value keeps any white
        // space before the ';', and Class::Set later splits it into words.
        const char* semicolon = static_cast<const char*>(std::memchr(value, ';', static_cast<std::size_t>(end - value)));
        const char* value_end = semicolon ? semicolon : end;
        declaration.second.assign(value, value_end);
        return value_end;
    }

    // The longest table entry the text starts with; case-sensitive.
    const char* PropertyName(const char* p) const {
        const PropertySet& table = Properties();
        std::size_t run = 0;
        // The scan stops after longest characters, since no longer name could match.
        while (run < table.longest && p + run != end &&
               (IsLetter(p[run]) || IsDigit(p[run]) || p[run] == '-'))
            ++run;
        // For 'border-topx:' the run covers 'border-topx', which is not in the table, so
        // 'border-top' matches. Declaration then fails, because 'x' follows where it wants ':'. In
        // the same way, 'colors' matches 'color' and then fails.
        for (std::size_t length = run; length > 0; --length)
            if (table.names.count(std::string_view(p, length)))
                return p + length;
        return nullptr;
    }

    // The line (from 1) of a position, counted on from the last one asked for: declarations
    // come in text order, so a sheet's lines are counted once.
    int LineAt(const char* p) {
        // A position earlier than the last one asked for restarts the count from begin, so calls
        // out of order still give the right line.
        if (p < counted_to) {
            counted_to = begin;
            counted_lines = 0;
        }
        counted_lines += static_cast<int>(std::count(counted_to, p, '\n'));
        counted_to = p;
        return counted_lines + 1;
    }

    const char* begin;
    const char* end;
    skip_grammar skip;
    // This initializer reads begin, which is set first only because it is declared above; keep
    // that order.
    const char* counted_to = begin;
    int counted_lines = 0;
};

bool ParseStyleSheet(const char* begin, const char* end, std::list<Class>& sheet, const char*& stop) {
    // A new grammar for each call, so the cached line count never carries over from one sheet to
    // the next.
    css_grammar grammar(begin, end);
    return grammar.StyleSheet(sheet, stop);
}

Class new_class_impl(const std::string& selectors) { return Class(selectors); }

void push_back_impl(Class& rule, const Class::Declaration& declaration) {
    push_back_impl(rule, declaration, 0);
}

void push_back_impl(Class& rule, const Class::Declaration& declaration, int line) {
    // Only the property maps take part, so plain maps stand in for the "*" Classes.
    Class::Properties expanded;
    expanded[declaration.first] = declaration.second;
    // Shorthands may stand for shorthands ("border" for "border-width" and the others), so
    // expand until a round changes nothing. Each round can only replace a shorthand by
    // longhands, and no chain is longer than two; the bound only guards that reasoning.
    for (int round = 0; round < 8; ++round) {
        Class::Properties next;
        for (const auto& property : expanded)
            Class::Set(next, property);
        if (next == expanded)
            break;
        expanded.swap(next);
    }
    for (const auto& property : expanded) {
        // A later declaration of the same name, ignoring case, overwrites the value and its
        // recorded line.
        rule.properties[property.first] = property.second;
        if (line > 0)
            rule.lines[property.first] = line;
    }
}

void push_back_impl(std::list<Class>& sheet, const Class& rule) {
    // One Class per selector: split at runs of ",", each piece trimmed of white space.
    const std::string& list = rule.selector;
    std::size_t i = 0;
    for (;;) {
        const std::size_t comma = list.find(',', i);
        std::size_t first = i, last = comma == std::string::npos ? list.size() : comma;
        while (first < last && IsSpace(list[first]))
            ++first;
        while (last > first && IsSpace(list[last - 1]))
            --last;
        // Building the Class from the trimmed piece parses that selector's own parts.
        Class piece(list.substr(first, last - first));
        // Every piece gets the rule's full properties and lines.
        piece.properties = rule.properties;
        piece.lines = rule.lines;
        sheet.push_back(std::move(piece));
        if (comma == std::string::npos)
            break;
        // Runs of commas count as one split, and a comma at the end adds no empty piece: 'A,, B ,'
        // gives 'A' and 'B'.
        i = list.find_first_not_of(',', comma);
        if (i == std::string::npos)
            break;
    }
}

}  // namespace parser
