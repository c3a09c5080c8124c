// The engine's forgiving XML: the grammar, the nodes and the reader, and the writer.
//
// Sections:
//   the grammar
//   nodes and reading
//   writing
#include "foundation/xml.h"
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <sstream>
#include <map>
#include <unordered_map>
#include <vector>
#include "IFileSystem.h"
#include "LogLevel.h"
#include "foundation/framework.h"
#include "foundation/regularfile.h"

namespace shared {

namespace {

// --- the grammar ---------------------------------------------------------------------------------
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first occurrence of a marker at or after a position. The text is searched once, front to
// back, as far as the questions need; every occurrence met is kept, so a question about any
// earlier position (the parser goes back after a failed element) is a binary search.
class MarkerSearch {
public:
    MarkerSearch(const char* marker, const char* begin, const char* end)
        : marker(marker), length(std::strlen(marker)), end(end), searched(begin) {}

    const char* From(const char* p) {
        for (;;) {
            auto at = std::lower_bound(found.begin(), found.end(), p);
            if (at != found.end())
                return *at;
            if (searched == end)
                return nullptr;
            FindNext();
        }
    }

private:
    // Searches on from where the last search stopped for one more occurrence.
    void FindNext() {
        const char* p = searched;
        while (end - p >= static_cast<std::ptrdiff_t>(length)) {
            const std::size_t room = static_cast<std::size_t>(end - p) - length + 1;
            const char* at = static_cast<const char*>(std::memchr(p, marker[0], room));
            if (!at)
                break;
            if (std::memcmp(at, marker, length) == 0) {
                found.push_back(at);
                searched = at + 1;
                return;
            }
            p = at + 1;
        }
        searched = end;
    }

    const char* marker;
    std::size_t length;
    const char* end;
    const char* searched;  // every occurrence starting before this is in found
    std::vector<const char*> found;
};

}  // namespace

// What may stand between tokens: white space, comments ("<!--" to the first "-->") and
// processing instructions ("<?" to the first "?>"). An unclosed comment or instruction is not
// skipped; its "<" then fails as the start of an element.
class skip_grammar {
public:
    skip_grammar(const char* begin, const char* end)
        : end(end), comment_end("-->", begin, end), instruction_end("?>", begin, end) {}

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
// children, comments and processing instructions. A failed element leaves no trace, so its
// parent reads the same bytes again as text, and whatever encloses that parent may then read the
// elements inside again from another place of the tree. So each element start is read once and
// its outcome kept (where it ends, its node, how deep its attempts went), with the run of
// siblings that follows it; the tree is put together from the kept outcomes when the document
// element is complete. Any text, however its elements fail, takes one pass.
class xml_grammar {
public:
    xml_grammar(const char* begin, const char* end) : begin(begin), end(end), skip(begin, end) {}

    bool Document(xml::XmlNodePtr& root) {
        const std::size_t element = Element(begin, 0);
        if (element == none || !reads[element].node)
            return false;
        Assemble(element);
        root = reads[element].node;
        return skip(reads[element].end) == end;
    }

    // Nesting beyond this fails the document: the parse and the tree's destruction both recurse.
    static const int MaxDepth = 512;

private:
    static const std::size_t none = static_cast<std::size_t>(-1);

    // An element read from a position (its node null when it failed), and the run of siblings
    // it begins: the elements read one after another from there up to the first that fails.
    // Reaches count how many levels below the element (or any element of the run, the failed
    // one included) the attempts went: read again deeper in the tree, the same bytes may pass
    // the nesting limit.
    struct Read {
        const char* at;
        const char* end = nullptr;       // after the element, or at when it failed
        xml::XmlNodePtr node;            // its children are added by Assemble
        std::size_t children = none;     // the run of its children, when it has any
        std::size_t next = none;         // the run after it
        const char* run_end = nullptr;   // after the run's last element
        int reach = 0;
        int run_reach = 0;
        bool kept = false;               // the run is complete and may be asked for

        explicit Read(const char* at) : at(at), end(at), run_end(at) {}
    };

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

    // Reads the element at `at` into a new entry of reads; none when the nesting limit is passed.
    std::size_t Element(const char* at, int depth) {
        if (depth > MaxDepth) {
            too_deep = true;
            return none;
        }
        const std::size_t index = reads.size();
        reads.emplace_back(at);
        const char* p = skip(at);
        if (p == end || *p != '<')
            return index;
        p = skip(p + 1);
        const char* name_end = Name(p);
        if (!name_end)
            return index;
        auto node = std::make_shared<xml::XmlNode>(std::string(p, name_end));
        p = name_end;
        while (Attribute(p, *node)) {
        }
        p = skip(p);
        if (end - p >= 2 && p[0] == '/' && p[1] == '>') {
            reads[index].end = p + 2;
            reads[index].node = std::move(node);
            return index;
        }
        if (p == end || *p != '>')
            return index;
        if (!Content(p, *node, depth, index))
            return index;
        const char* closed = ClosingTag(p);
        if (!closed)
            return index;
        reads[index].end = closed;
        reads[index].node = std::move(node);
        return index;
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
    bool Content(const char*& p, xml::XmlNode& node, int depth, std::size_t index) {
        const char* q = p + 1;
        const std::size_t children = Children(q, depth + 1);
        if (children == none)
            return false;
        const Read& run = reads[children];
        reads[index].reach = 1 + run.run_reach;
        if (run.node) {
            reads[index].children = children;
            q = run.run_end;
        } else {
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

    // The run of elements read one after another from q, each at the given depth; none when the
    // nesting limit is passed. The run is followed until an element fails or a run read before
    // is met, then linked back to front: nothing recurses along siblings, so a long list of them
    // costs no stack.
    std::size_t Children(const char* q, int depth) {
        const std::size_t base = pending.size();
        std::size_t tail = none;
        for (const char* r = q;;) {
            tail = Known(r);
            if (tail != none) {
                if (depth + reads[tail].run_reach > MaxDepth) {
                    too_deep = true;
                    pending.resize(base);
                    return none;
                }
                break;
            }
            const std::size_t element = Element(r, depth);
            if (element == none || too_deep) {
                pending.resize(base);
                return none;
            }
            Read& read = reads[element];
            if (!read.node) {
                read.run_reach = read.reach;
                Remember(element);
                tail = element;
                break;
            }
            pending.push_back(element);
            r = read.end;
        }
        while (pending.size() > base) {
            const std::size_t element = pending.back();
            pending.pop_back();
            Read& read = reads[element];
            read.next = tail;
            read.run_end = reads[tail].run_end;
            read.run_reach = std::max(read.reach, reads[tail].run_reach);
            Remember(element);
            tail = element;
        }
        return tail;
    }

    // The run read before from r, or none. In a text read front to back without a failure, no
    // run is ever asked for twice: the index of the runs is made only when a question comes
    // from a place already passed, and kept from then on.
    std::size_t Known(const char* r) {
        if (!highest || r > highest)
            return none;
        if (!indexed) {
            indexed = true;
            for (std::size_t i = 0; i < reads.size(); ++i)
                if (reads[i].kept)
                    runs.emplace(reads[i].at, i);
        }
        auto found = runs.find(r);
        return found == runs.end() ? none : found->second;
    }

    void Remember(std::size_t element) {
        const char* at = reads[element].at;
        reads[element].kept = true;
        if (!highest || at > highest)
            highest = at;
        if (indexed)
            runs.emplace(at, element);
    }

    // Adds the kept children to each node of the finished document element, deepest first, so
    // that no node is added under a parent that already has one (adding then walks no ancestors).
    void Assemble(std::size_t element) {
        const xml::XmlNodePtr& node = reads[element].node;
        for (std::size_t run = reads[element].children; run != none && reads[run].node; run = reads[run].next) {
            Assemble(run);
            node->AddChild(reads[run].node);
        }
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
    // of white space skips to the same place, so a run is tested once. Each stretch searched is
    // kept with the place where it ended: text read again after a failed element, from anywhere
    // in a stretch, is not searched again, and a search that runs into a stretch ends with it.
    const char* TextEnd(const char* start) {
        auto next = searched.upper_bound(start);
        if (next != searched.begin()) {
            auto known = std::prev(next);
            if (start <= known->second)
                return known->second;
        }
        const char* p = start;
        while (p != end) {
            if (next != searched.end() && p >= next->first) {
                // No place in a run of white space stops the text unless all of it does, so a
                // jump over such a run never passes where the stretch ends.
                p = next->second;
                next = searched.erase(next);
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
        searched.emplace_hint(next, start, p);
        return p;
    }

    const char* begin;
    const char* end;
    skip_grammar skip;
    bool too_deep = false;
    std::vector<Read> reads;
    std::vector<std::size_t> pending;  // the elements of the runs being read, innermost last
    const char* highest = nullptr;     // the furthest place a run was kept for
    bool indexed = false;
    std::unordered_map<const char*, std::size_t> runs;
    std::map<const char*, const char*> searched;  // stretches of text: where each began and stopped
};

// --- nodes and reading ---------------------------------------------------------------------------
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
        framework->Log(LogLevel::Error, "Parsing of %s failed", name.c_str());
}

// --- writing -------------------------------------------------------------------------------------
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

// Only a regular file is written: a pipe by that name would hold the save until something
// read it, and a device is no place for a document.
bool SaveNode(const XmlNodePtr& node, const std::string& path) {
    std::ostringstream text;
    WriteNode(node, text, "");
    const std::string bytes = text.str();
    std::FILE* file = OpenRegularFile(path.c_str(), "w");
    bool saved = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0)
        saved = false;
    if (!saved) {
        if (IClientFramework* framework = GetFramework())
            framework->Log(LogLevel::Error, "Saving of %s failed", path.c_str());
        return false;
    }
    return true;
}

}  // namespace xml
}  // namespace shared
