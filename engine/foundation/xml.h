// XML trees as the engine's data files use them: elements, double-quoted attributes and element
// text, which is kept as the element's attribute "text". Nothing else of XML is understood.
#pragma once
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include "IObject.h"
#include "Resource.h"
#include "foundation/strings.h"
#include "foundation/tree.h"

namespace shared {
namespace xml {

class XmlNode : public Tree<XmlNode>, public IObject {
public:
    typedef std::map<std::string, std::string, ignorecase_less> Attributes;

    // The node handed out when there is nothing to hand out: no name, no attributes, no children.
    static const std::shared_ptr<XmlNode> Empty;

    XmlNode() = default;
    explicit XmlNode(const std::string& name) : name(name) {}

    std::string GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }

    Attributes& GetAttributes() { return attributes; }
    const Attributes& GetAttributes() const { return attributes; }
    // Looked up ignoring case; empty when there is none.
    std::string GetAttribute(const std::string& key) const;
    // Overwrites the value of a key equal ignoring case, which keeps its first letter case.
    void SetAttribute(const std::string& key, const std::string& value) { attributes[key] = value; }

    // The first direct child whose name equals the name ignoring case.
    std::shared_ptr<XmlNode> GetNode(const std::string& name) const;
    // The first node whose attribute key holds exactly the value: the direct children first,
    // then each child's subtree in turn.
    std::shared_ptr<XmlNode> GetNode(const std::string& key, const std::string& value) const;

    // The attribute read as the default's type. A text is returned whole when not empty; a number
    // is read from the front of the text and the default kept when none is there; any other
    // type is read with its own stream reader starting from the default.
    template <class V>
    V get(const std::string& key, const V& fallback) const {
        return ReadValue(GetAttribute(key), fallback);
    }
    std::string get(const std::string& key, const char* fallback) const {
        return ReadValue(GetAttribute(key), std::string(fallback));
    }

    // Sets the attribute to the value written as text; returns the node for chained calls.
    template <class V>
    std::shared_ptr<XmlNode> add(const std::string& key, const V& value) {
        std::ostringstream out;
        out << value;
        SetAttribute(key, out.str());
        return SharedFromThis();
    }

private:
    static std::string ReadValue(const std::string& text, const std::string& fallback) {
        return text.empty() ? fallback : text;
    }
    template <class V>
    static typename std::enable_if<std::is_arithmetic<V>::value, V>::type ReadValue(
        const std::string& text, const V& fallback) {
        // Read into a spare: a failed read would otherwise store 0 over the default.
        V value;
        std::istringstream in(text);
        return (in >> value) ? value : fallback;
    }
    template <class V>
    static typename std::enable_if<!std::is_arithmetic<V>::value, V>::type ReadValue(
        const std::string& text, const V& fallback) {
        V value = fallback;
        std::istringstream in(text);
        in >> value;
        return value;
    }

    std::string name;
    Attributes attributes;
};

typedef std::shared_ptr<XmlNode> XmlNodePtr;

// Parses a whole document. The root is set as soon as the document element is complete, so
// it survives a failure in what follows it; the result is true only when all of the text was
// accepted.
bool Parse(const char* begin, const char* end, XmlNodePtr& root);

// One parsed file, read through the framework's file system in text mode.
class XmlReader : public Resource {
public:
    explicit XmlReader(const std::string& name);

    // The document element; empty when the file is missing or its document element failed.
    XmlNodePtr GetRoot() const { return root; }

private:
    XmlNodePtr root;
};

// Writes the node and its subtree as indented text, attributes in map order and unescaped;
// element text comes out as the attribute text.
void WriteNode(const XmlNodePtr& node, std::ostream& out, const std::string& indent);

// Replaces the file at the path with the node's text. A file that can't be created or written
// is logged at level 2 and gives false.
bool SaveNode(const XmlNodePtr& node, const std::string& path);

}  // namespace xml
}  // namespace shared
