#include "foundation/xml.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include "IFileSystem.h"
#include "foundation/framework.h"

namespace shared {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first occurrence of a marker at or after a position. The last answer is kept: a later
// question from inside the span it covered has the same answer, so nested or repeated openers
// ("<!--<!--<!--") cost one scan in all instead of one scan each.
class MarkerSearch {
public:
    MarkerSearch(const char* marker, const char* end) : marker(marker), length(std::strlen(marker)), end(end) {}

    const char* From(const char* p) {
        if (known && p >= from && (!found || p <= found))
            return found;
        from = p;
        found = nullptr;
        while (end - p >= static_cast<std::ptrdiff_t>(length)) {
            const std::size_t room = static_cast<std::size_t>(end - p) - length + 1;
            const char* at = static_cast<const char*>(std::memchr(p, marker[0], room));
            if (!at)
                break;
            if (std::memcmp(at, marker, length) == 0) {
                found = at;
                break;
            }
            p = at + 1;
        }
        known = true;
        return found;
    }

private:
    const char* marker;
    std::size_t length;
    const char* end;
    bool known = false;
    const char* from = nullptr;
    const char* found = nullptr;
};

}  // namespace

// What may stand between tokens: white space, comments ("<!--" to the first "-->") and
// processing instructions ("<?" to the first "?>"). An unclosed comment or instruction is not
// skipped; its "<" then fails as the start of an element.
class skip_grammar {
public:
    explicit skip_grammar(const char* end) : end(end), comment_end("-->", end), instruction_end("?>", end) {}

    const char* operator()(const char* p) {
        while (p != end) {
            if (IsSpace(*p)) {
                ++p;
                continue;
            }
            if (*p != '<' || end - p < 2)
                break;
            if (p[1] == '?') {
                const char* close = instruction_end.From(p + 2);
                if (!close)
                    break;
                p = close + 2;
            } else if (p[1] == '!' && end - p >= 4 && p[2] == '-' && p[3] == '-') {
                const char* close = comment_end.From(p + 4);
                if (!close)
                    break;
                p = close + 3;
            } else {
                break;
            }
        }
        return p;
    }

private:
    const char* end;
    MarkerSearch comment_end;
    MarkerSearch instruction_end;
};

// The engine's forgiving XML: elements, double-quoted attributes, text in elements without
// children, comments and processing instructions. A failed element leaves no trace (its node
// is dropped), so its parent can read the same bytes again as text.
class xml_grammar {
public:
    xml_grammar(const char* begin, const char* end) : begin(begin), end(end), skip(end) {}

    bool Document(xml::XmlNodePtr& root) {
        const char* p = skip(begin);
        xml::XmlNodePtr element;
        if (!Element(p, element, 0))
            return false;
        root = element;
        return skip(p) == end;
    }

    // Nesting beyond this fails the document: the parse and the tree's destruction both recurse.
    static const int MaxDepth = 512;

private:
    // The end of a name at p, or null when none starts there.
    const char* Name(const char* p) const {
        if (p == end || !(IsLetter(*p) || *p == '_'))
            return nullptr;
        for (++p; p != end; ++p) {
            const char c = *p;
            if (!(IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '.' || c == ':'))
                break;
        }
        return p;
    }

    bool Element(const char*& at, xml::XmlNodePtr& out, int depth) {
        if (depth > MaxDepth) {
            too_deep = true;
            return false;
        }
        const char* p = skip(at);
        if (p == end || *p != '<')
            return false;
        p = skip(p + 1);
        const char* name_end = Name(p);
        if (!name_end)
            return false;
        auto node = std::make_shared<xml::XmlNode>(std::string(p, name_end));
        p = name_end;
        while (Attribute(p, *node)) {
        }
        p = skip(p);
        if (end - p >= 2 && p[0] == '/' && p[1] == '>') {
            at = p + 2;
            out = node;
            return true;
        }
        if (p == end || *p != '>')
            return false;
        if (!Content(p, *node, depth))
            return false;
        const char* closed = ClosingTag(p);
        if (!closed)
            return false;
        at = closed;
        out = node;
        return true;
    }

    // Moves p past the attribute and stores it, or leaves p alone.
    bool Attribute(const char*& p, xml::XmlNode& node) {
        const char* q = skip(p);
        const char* name_end = Name(q);
        if (!name_end)
            return false;
        const char* name = q;
        q = skip(name_end);
        if (q == end || *q != '=')
            return false;
        q = skip(q + 1);
        if (q == end || *q != '"')
            return false;
        q = skip(q + 1);
        const char* close = static_cast<const char*>(std::memchr(q, '"', static_cast<std::size_t>(end - q)));
        if (!close)
            return false;
        node.GetAttributes()[std::string(name, name_end)].assign(q, close);
        p = close + 1;
        return true;
    }

    // Child elements, or else optional text; p stands on the ">" of the start tag and is left
    // where the closing tag may begin.
    bool Content(const char*& p, xml::XmlNode& node, int depth) {
        const char* q = p + 1;
        bool any = false;
        for (;;) {
            const char* r = q;
            xml::XmlNodePtr child;
            if (!Element(r, child, depth + 1))
                break;
            node.AddChild(child);
            q = r;
            any = true;
        }
        if (too_deep)
            return false;
        if (!any) {
            const char* start = skip(q);
            const char* stop = TextEnd(start);
            if (stop != start) {
                // Blanks that open the text's first line are part of it; line breaks are not.
                while (start > q && (start[-1] == ' ' || start[-1] == '\t'))
                    --start;
                node.GetAttributes()["text"].assign(start, stop);
                q = stop;
            }
        }
        p = q;
        return true;
    }

    // The end of "</" name ">" (with skippable material around the name) at p, or null.
    const char* ClosingTag(const char* p) {
        p = skip(p);
        if (end - p < 2 || p[0] != '<' || p[1] != '/')
            return nullptr;
        p = Name(skip(p + 2));
        if (!p)
            return nullptr;
        p = skip(p);
        return p != end && *p == '>' ? p + 1 : nullptr;
    }

    // Text runs up to the first place where a closing tag could be read. Every position of a run
    // of white space skips to the same place, so a run is tested once; and the last answer is
    // kept for the parents that read the same bytes again after a failed child.
    const char* TextEnd(const char* start) {
        const char* p = start;
        while (p != end) {
            if (text_known && p >= text_from && p <= text_to) {
                p = text_to;
                break;
            }
            const char c = *p;
            if (IsSpace(c) || c == '<') {
                if (ClosingTag(p))
                    break;
                if (IsSpace(c)) {
                    while (p != end && IsSpace(*p))
                        ++p;
                    continue;
                }
            }
            ++p;
        }
        text_known = true;
        text_from = start;
        text_to = p;
        return p;
    }

    const char* begin;
    const char* end;
    skip_grammar skip;
    bool too_deep = false;
    bool text_known = false;
    const char* text_from = nullptr;
    const char* text_to = nullptr;
};

namespace xml {

const std::shared_ptr<XmlNode> XmlNode::Empty = std::make_shared<XmlNode>();

namespace {
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}
}  // namespace

std::string XmlNode::GetAttribute(const std::string& key) const {
    auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
}

std::shared_ptr<XmlNode> XmlNode::GetNode(const std::string& wanted) const {
    for (const auto& child : children)
        if (SameIgnoringCase(child->name, wanted))
            return child;
    return nullptr;
}

std::shared_ptr<XmlNode> XmlNode::GetNode(const std::string& key, const std::string& value) const {
    for (const auto& child : children)
        if (child->GetAttribute(key) == value)
            return child;
    for (const auto& child : children)
        if (auto found = child->GetNode(key, value))
            return found;
    return nullptr;
}

bool Parse(const char* begin, const char* end, XmlNodePtr& root) {
    xml_grammar grammar(begin, end);
    return grammar.Document(root);
}

XmlReader::XmlReader(const std::string& name) : Resource(name) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IFileSystem> files = framework ? framework->GetFileSystem() : nullptr;
    std::shared_ptr<IFile> file = files ? files->Open(name, false) : nullptr;
    if (!file)
        return;
    const std::vector<unsigned char>& bytes = file->GetBytes();
    const char* text = reinterpret_cast<const char*>(bytes.data());
    if (!Parse(text, text + bytes.size(), root))
        framework->Log(2, "Parsing of %s failed", name.c_str());
}

void WriteNode(const XmlNodePtr& node, std::ostream& out, const std::string& indent) {
    if (!node)
        return;
    const std::string& name = node->GetName();
    out << indent << '<' << name;
    for (const auto& attribute : node->GetAttributes())
        out << ' ' << attribute.first << "=\"" << attribute.second << '"';
    if (node->GetChildren().empty()) {
        out << "/>\n";
        return;
    }
    out << ">\n";
    const std::string inner = indent + '\t';
    for (const auto& child : node->GetChildren())
        WriteNode(child, out, inner);
    out << indent << "</" << name << ">\n";
}

bool SaveNode(const XmlNodePtr& node, const std::string& path) {
    std::ofstream file(path);
    if (file) {
        WriteNode(node, file, "");
        file.close();
    }
    if (!file) {
        if (IClientFramework* framework = GetFramework())
            framework->Log(2, "Saving of %s failed", path.c_str());
        return false;
    }
    return true;
}

}  // namespace xml
}  // namespace shared
