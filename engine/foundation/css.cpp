/*
 * Turns a style sheet file into Classes, and holds the rules for reading selectors and values. The
 * Sheet constructor loads the file's bytes through the framework's file system and passes them to
 * the grammar, which appends one Class per selector to the Sheet itself. Each Class splits its
 * selector text into SelectorParts, rightmost first. Set writes a declaration's words into a
 * property map, expanding shorthands through the Shorthands table. SplitWords serves both
 * selectors and values, so both break at the same white space.
 */
#include "foundation/css.h"
#include <algorithm>
#include <stdexcept>
#include "IFileSystem.h"
#include "foundation/css_grammar.h"
#include "foundation/framework.h"

namespace shared {
namespace css {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An identifier at i (a letter or "_", then letters, digits, "_" or "-"): its end, or i.
std::size_t Identifier(const std::string& text, std::size_t i) {
    // Only an ASCII letter or '_' may start one, so '-x' or '2x' give no identifier and the caller
    // keeps i.
    if (i >= text.size() || !(IsLetter(text[i]) || text[i] == '_'))
        return i;
    for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (!(IsLetter(c) || IsDigit(c) || c == '_' || c == '-'))
            break;
    }
    return i;
}

// Reads as much of the token as fits element, #id, .classes and :pseudos in that order; the
// rest of the token is ignored.
SelectorPart ReadPart(const std::string& token) {
    SelectorPart part;
    std::size_t i = 0;
    if (i < token.size() && token[i] == '*') {
        ++i;
    } else if (std::size_t e = Identifier(token, i); e != i) {
        part.element = token.substr(i, e - i);
        i = e;
    }
    // A '#' with no name after it leaves id at "*" and i on the '#'. The class and pseudo loops
    // then stop there too, so the rest is ignored.
    if (i < token.size() && token[i] == '#') {
        if (std::size_t e = Identifier(token, i + 1); e != i + 1) {
            part.id = token.substr(i + 1, e - i - 1);
            i = e;
        }
    }
    // Classes are read before pseudos, so in 'a.x:hover.y' the '.y' after the pseudo is ignored,
    // giving classes {x} and pseudos {hover}.
    for (std::list<std::string>* names : {&part.classes, &part.pseudos}) {
        const char mark = names == &part.classes ? '.' : ':';
        while (i < token.size() && token[i] == mark) {
            const std::size_t e = Identifier(token, i + 1);
            if (e == i + 1)
                break;
            names->push_back(token.substr(i + 1, e - i - 1));
            i = e;
        }
        // After sorting, '.b.a' and '.a.b' give the same list {a, b}.
        names->sort();
    }
    return part;
}

// Each shorthand and, per word of its value, the properties that word is written to.
typedef std::vector<std::vector<std::string>> Positions;

const std::map<std::string, Positions, ignorecase_less>& Shorthands() {
    static const std::map<std::string, Positions, ignorecase_less> table = [] {
        std::map<std::string, Positions, ignorecase_less> t;
        t["background"] = {{"background-color"}, {"background-image"}, {"background-repeat"},
                           {"background-attachment"}, {"background-position"}};
        t["border"] = {{"border-width"}, {"border-style"}, {"border-color"}};
        t["border-image"] = {{"border-image-source"}, {"border-image-repeat"}};
        t["font"] = {{"font-family"}, {"font-size"}, {"font-style"}, {"font-variant"}, {"font-weight"}};
        t["list-style"] = {{"list-style-image"}, {"list-style-position"}, {"list-style-type"}};
        t["text-shadow"] = {{"text-shadow-h-shadow"}, {"text-shadow-v-shadow"}, {"text-shadow-color"}};
        t["text-outline"] = {{"text-outline-h-outline"}, {"text-outline-v-outline"}, {"text-outline-color"}};
        // One word sets both ends of the range; a second word then overwrites color-max, so 'red
        // blue' gives min red and max blue.
        t["color"] = {{"color-min", "color-max"}, {"color-max"}};
        t["highlight-color"] = {{"highlight-color-min", "highlight-color-max"}, {"highlight-color-max"}};
        // One word for all four sides, then left and right, then bottom, then left: so two words
        // are top-bottom and left-right, and four go round from the top.
        auto sides = [](const std::string& before, const std::string& after) {
            auto side = [&](const char* s) { return before + s + after; };
            // Traced for margin '1 2 3': word one writes all four sides, word two overwrites left
            // and right, and word three overwrites bottom, giving top 1, right 2, bottom 3, left
            // 2.
            return Positions{{side("top"), side("right"), side("bottom"), side("left")},
                             {side("left"), side("right")},
                             {side("bottom")},
                             {side("left")}};
        };
        t["border-width"] = sides("border-", "-width");
        t["border-style"] = sides("border-", "-style");
        t["border-color"] = sides("border-", "-color");
        t["margin"] = sides("margin-", "");
        t["padding"] = sides("padding-", "");
        return t;
    }();
    return table;
}

}  // namespace

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        if (!IsSpace(text[i])) {
            ++i;
            continue;
        }
        // The last word, which may be empty, is pushed after the loop, so the result always holds
        // at least one word.
        words.push_back(text.substr(start, i - start));
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        start = i;
    }
    words.push_back(text.substr(start));
    return words;
}

Class::Class(const std::string& selector) : selector(selector) {
    std::vector<std::string> tokens = SplitWords(selector);
    // Tokens are read in reverse: 'Window Button' gives Button, then Window.
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token)
        parts.push_back(ReadPart(*token));
}

Class Class::Merge(const Class& other) const {
    Class merged(selector);
    merged.properties = properties;
    for (const auto& property : other.properties)
        merged.properties[property.first] = property.second;
    return merged;
}

Class& Class::operator+=(const Class& other) {
    // The same as taking Merge's result whole: its selector, and so its parts, are this Class's own.
    for (const auto& property : other.properties)
        properties[property.first] = property.second;
    return *this;
}

void Class::Set(Properties& properties, const Declaration& declaration) {
    const std::vector<std::string> words = SplitWords(declaration.second);
    const auto& shorthands = Shorthands();
    auto shorthand = shorthands.find(declaration.first);
    // SplitWords never gives an empty vector, so front() exists even for an empty value. A plain
    // property keeps only its first word, so 'Times New Roman' becomes 'Times'.
    if (shorthand == shorthands.end()) {
        properties[declaration.first] = words.front();
        return;
    }
    const Positions& positions = shorthand->second;
    // Words past the shorthand's positions are dropped, and positions past the words keep their
    // old values.
    const std::size_t count = std::min(words.size(), positions.size());
    for (std::size_t i = 0; i < count; ++i)
        for (const std::string& target : positions[i])
            properties[target] = words[i];
}

Sheet::Sheet(const std::string& name) : Resource(name) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IFileSystem> files = framework ? framework->GetFileSystem() : nullptr;
    std::shared_ptr<IFile> file = files ? files->Open(name, false) : nullptr;
    if (!file)
        throw std::runtime_error("Error loading stylesheet " + name);
    const std::vector<unsigned char>& bytes = file->GetBytes();
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const char* stop = text;
    // A Sheet is itself the list of Classes, so the grammar appends straight into it. The text
    // points into the bytes of file, which stays alive until parsing ends.
    if (!parser::ParseStyleSheet(text, text + bytes.size(), *this, stop)) {
        // The reported number is the count of line breaks before the place where parsing stopped.
        const long line = static_cast<long>(std::count(text, stop, '\n'));
        throw std::runtime_error("Parsing of " + name + " failed at line " + std::to_string(line));
    }
}

}  // namespace css
}  // namespace shared
