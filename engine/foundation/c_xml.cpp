// Script submodule core.xml: scripts open data files with Reader and walk, read and extend
// the trees through Node.
#include <boost/python.hpp>
#include <string>
#include <utility>
#include <vector>
#include "IFramework.h"
#include "LogLevel.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "foundation/math/Math.h"
#include "foundation/strings.h"
#include "foundation/xml.h"

namespace bp = boost::python;
using shared::xml::XmlNode;
using shared::xml::XmlNodePtr;
using shared::xml::XmlReader;

namespace {

const char* const kSource = "c_xml";

// Pairs of a name and a value cross as 2-tuples: the attribute iterator hands them out and
// the search operator takes one. Every const variant of the pair converts to a tuple.
template <class T>
struct PairTupleConverter {
    using Pair = std::pair<std::string, T>;

    template <class P>
    struct ToTuple {
        static PyObject* convert(const P& pair) {
            return bp::incref(bp::make_tuple(std::string(pair.first), T(pair.second)).ptr());
        }
    };

    // Any tuple is taken; a short one fails on the item read, with the interpreter's error.
    static void* Convertible(PyObject* object) { return PyTuple_Check(object) ? object : nullptr; }
    static void Construct(PyObject* object, bp::converter::rvalue_from_python_stage1_data* data) {
        bp::object items{bp::handle<>(bp::borrowed(object))};
        std::string first = bp::extract<std::string>(items[0]);
        T second = bp::extract<T>(items[1]);
        void* storage = reinterpret_cast<bp::converter::rvalue_from_python_storage<Pair>*>(data)->storage.bytes;
        data->convertible = new (storage) Pair(std::move(first), std::move(second));
    }

    static void Register() {
        bp::to_python_converter<std::pair<std::string, T>, ToTuple<std::pair<std::string, T>>>();
        bp::to_python_converter<std::pair<const std::string, T>, ToTuple<std::pair<const std::string, T>>>();
        bp::to_python_converter<std::pair<std::string, const T>, ToTuple<std::pair<std::string, const T>>>();
        bp::to_python_converter<std::pair<const std::string, const T>,
                                ToTuple<std::pair<const std::string, const T>>>();
        bp::converter::registry::push_back(&Convertible, &Construct, bp::type_id<Pair>());
    }
};

// Walks a snapshot of the items taken when the walk began, holding the node: a script may
// move or drop children while it walks without leaving the walk on a freed list entry.
template <class Item>
struct SnapshotIterator {
    XmlNodePtr node;
    std::vector<Item> items;
    std::size_t next = 0;

    Item Next() {
        if (next >= items.size()) {
            PyErr_SetNone(PyExc_StopIteration);
            bp::throw_error_already_set();
        }
        return items[next++];
    }
};

using ChildIterator = SnapshotIterator<XmlNodePtr>;
using AttributeIterator = SnapshotIterator<std::pair<const std::string, std::string>>;

ChildIterator Children(const XmlNodePtr& node) {
    const auto& children = node->GetChildren();
    return ChildIterator{node, {children.begin(), children.end()}, 0};
}

AttributeIterator Attributes(const XmlNodePtr& node) {
    const auto& attributes = node->GetAttributes();
    return AttributeIterator{node, {attributes.begin(), attributes.end()}, 0};
}

template <class Iterator>
void ExportIterator() {
    bp::class_<Iterator> iterator("iterator", "An iterator over a node's children or attributes.", bp::no_init);
    iterator.def("__iter__", bp::objects::identity_function())
        .def("__next__", &Iterator::Next);
    RegisterScriptClass(kSource, iterator.ptr(), client::SubmoduleClass);
}

bp::dict Dict(const XmlNode& node) {
    bp::dict result;
    for (const auto& attribute : node.GetAttributes())
        result[attribute.first] = attribute.second;
    return result;
}

// The typed forms of get and add: the binding layer tries them last-registered first, so the
// text form wins for text, each math type for its own values, and numbers fall to float.
template <class V>
V Get(const XmlNode& node, const std::string& key, const V& fallback) { return node.get(key, fallback); }

template <class V>
void Add(XmlNode& node, const std::string& key, const V& value) { node.add(key, value); }

template <class V>
void DefineTyped(bp::class_<XmlNode, XmlNodePtr, boost::noncopyable>& node) {
    node.def("get", &Get<V>, "get(name, default): the attribute read as the default's type; a number default, int or bool included, reads as a float (get('time', 5) gives 40.0 for '40'). A text default is given back only when the attribute is missing or empty (get('kind', 'buoy') gives 'ship' for 'ship'). A number default reads the number the text starts with and ignores the rest ('12abc' gives 12.0, '0x10' gives 0.0, '1e3' gives 1000.0, ' 3' gives 3.0), and is given back when the attribute is missing, empty or starts with no number ('abc', 'nan', 'inf', '1e', or '1e39', past a float's range). A math default (Vector2, Vector3, Vector4, Quaternion, Box2, Box3, Color) only gives the type: the attribute's numbers are read in order up to the first that does not read or is not followed by a comma, the rest are 0 (1 for a colour's), so '60;60;220' gives 60, 0, 0 and a missing attribute gives zeros (opaque white for a Color). A Color default reads four numbers from 0 to 1, red, green, blue and alpha ('1,0.5,0,1', the form add writes), and no other colour text: a name or '#AARRGGBB' gives opaque white. A Quaternion default reads the four numbers x, y, z, w as they stand: '30,0,0' gives x 30 and w 0, not the angles Quaternion('30,0,0') takes.")
        .def("add", &Add<V>, bp::return_self<>(), "add(name, value): sets the attribute to the value written as text; gives the node, so calls chain.");
}

// Nodes come from readers, searches and iteration only; a made-up node would belong to no tree.
bp::object RefuseConstruction(bp::tuple, bp::dict) {
    PyErr_SetString(PyExc_TypeError, "This class cannot be instantiated from Python");
    bp::throw_error_already_set();
    return bp::object();
}

void ExportNode() {
    bp::class_<XmlNode, XmlNodePtr, boost::noncopyable> node(
        "Node", "An element of an XML tree: its name, attributes (node['key']) and child elements; made by a Reader, never by scripts.", bp::no_init);
    node.def("__init__", bp::raw_function(&RefuseConstruction));
    DefineTyped<float>(node);
    DefineTyped<math::Color>(node);
    DefineTyped<math::Vector2>(node);
    DefineTyped<math::Vector3>(node);
    DefineTyped<math::Vector4>(node);
    DefineTyped<math::Quaternion>(node);
    DefineTyped<math::Box2>(node);
    DefineTyped<math::Box3>(node);
    DefineTyped<std::string>(node);

    XmlNodePtr (XmlNode::*by_name)(const std::string&) const = &XmlNode::GetNode;
    XmlNodePtr (XmlNode::*by_attribute)(const std::string&, const std::string&) const = &XmlNode::GetNode;
    node.def("GetNode", by_name, "GetNode(name): the first child element of that name (ignoring case), or None.")
        .def("GetNode", by_attribute, "GetNode(key, value): the first element below whose attribute key has that value, or None.")
        .def("__getitem__", &XmlNode::GetAttribute, "node['key']: the attribute's text; empty when missing. node['text'] is the element's text (see text).")
        .add_property("name", &XmlNode::GetName, &XmlNode::SetName, "The element's name.")
        .add_property("text", +[](const XmlNode& n) { return n.GetAttribute("text"); }, "The element's text content (read-only): it is kept as the attribute 'text', so attributes and dict() list it as 'text', and an element with both a text attribute and text content keeps the content only (<c text=\"a\">b</c> reads 'b').")
        .add_property("nodes", &Children, "The child elements (an iterator).")
        .add_property("attributes", &Attributes, "The attributes as (name, value) tuples (an iterator); the element's text is among them as ('text', its text).")
        .def("dict", &Dict, "A new dictionary of the attributes, the element's text under the key 'text' among them.")
        .def("__rshift__", by_name, "node >> name: GetNode(name).")
        .def("__rshift__", +[](const XmlNode& n, const std::pair<std::string, std::string>& search) {
            return n.GetNode(search.first, search.second); }, "node >> (key, value): GetNode(key, value).")
        .def("__lshift__", +[](XmlNode& n, const XmlNodePtr& child) { n.AddChild(child); }, bp::return_self<>(),
             "node << child: moves the child element under this one; gives the node.")
        .add_static_property("Empty", +[] { return XmlNode::Empty; });
    SetStaticPropertyDoc(node.ptr(), "Empty", "The empty node: searches that find nothing may give it.");
    RegisterScriptClass(kSource, node.ptr(), client::SubmoduleClass);
}

// A file saved in other bytes than UTF-8 (Latin-1, say) is read as it stands, but a script
// reads its values and texts as Python reads such text, each byte that is not UTF-8 as U+FFFD,
// and one line of the log names the file and its first such element, as a text file's entries
// are named. Without it every read of such an attribute raised UnicodeDecodeError, naming
// neither the file nor the element. (Names are ASCII letters, digits and _-.: by the grammar.)
// The reader is the script's own, so its tree is changed.
class Undecodable {
public:
    void Replace(XmlNode& node) {
        bool replaced = false;
        for (auto& attribute : node.GetAttributes())
            replaced = shared::ReplaceUndecodable(attribute.second) || replaced;
        if (replaced && count++ == 0)
            first = node.GetName();
    }

    void Say(const std::string& file) const {
        if (count == 0)
            return;
        if (IClientFramework* framework = GetFramework())
            framework->Log(LogLevel::Warning,
                           "XML file %s: element %s%s not UTF-8; the bytes that do not decode are replaced",
                           shared::ShowBytes(file).c_str(), first.c_str(),
                           count > 1 ? (" and " + std::to_string(count - 1) + " more are").c_str() : " is");
    }

private:
    int count = 0;
    std::string first;
};

// Walks the tree with a list of its own: a document may nest deeper than the stack would.
std::shared_ptr<XmlReader> ReadForScript(const client::FilePath& path) {
    auto reader = std::make_shared<XmlReader>(path.bytes);
    Undecodable undecodable;
    std::vector<XmlNodePtr> pending;
    if (reader->GetRoot())
        pending.push_back(reader->GetRoot());
    while (!pending.empty()) {
        XmlNodePtr node = std::move(pending.back());
        pending.pop_back();
        undecodable.Replace(*node);
        const auto& children = node->GetChildren();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    undecodable.Say(reader->GetName());
    return reader;
}

void ExportReader() {
    bp::class_<XmlReader, std::shared_ptr<XmlReader>, boost::noncopyable> reader(
        "Reader", "Reads and parses an XML file of the game (found as every data file is); nothing raises. A missing file logs 'File NAME is not found' and gives root None; a document element that does not parse logs 'Parsing of NAME failed' and gives root None; an empty file gives root None too, a loose file of 0 bytes without a word (it counts as no file, and hides the copies of its name in later search folders and in packages), a packaged one logging 'Parsing of NAME failed'. A closing tag closes the open element whatever name it gives. A child element that does not parse (an unquoted attribute, say): as its parent's first child, it and the rest up to the next closing tag become the parent's text (no children) and that tag closes the parent, so a bad child without a closing tag of its own is kept as the parent's text without a word, while one with its own closing tag closes the parent early and the tag left over logs 'Parsing of NAME failed', root keeping the tree read up to there; after another child it fails its parent as well, which logs 'Parsing of NAME failed' and gives root None when that parent is the document element. Anything after the document element but white space (a second element) logs 'Parsing of NAME failed', root keeping the first element. No entity or character reference is decoded, in attributes or in text: '&amp;', '&lt;', '&quot;' and '&#65;' read as they are written. Element and attribute names are ASCII letters, digits and _ - . : (a name with any other byte, UTF-8 too, fails its element). A file in a one-byte code page (Latin-1) is read, each byte of a value or text that is not UTF-8 reading as U+FFFD, and one line logs 'XML file NAME: element E is not UTF-8; the bytes that do not decode are replaced' (with 'and N more are' when more elements hold such bytes).",
        bp::no_init);
    reader.def("__init__", bp::make_constructor(&ReadForScript, bp::default_call_policies(), (bp::arg("path"))),
               "Reader(path): reads the file.");
    reader.add_property("root", &XmlReader::GetRoot, "The document element (a Node), or None when the file was missing, empty or broken.")
        .add_property("name", +[](const XmlReader& r) { return client::FilePath{r.GetName()}; }, "The file's name.");
    RegisterScriptClass(kSource, reader.ptr(), client::SubmoduleClass);
}

}  // namespace

// Declares core.xml into the current scope (the submodule).
void export_Xml() {
    ExportNode();
    ExportIterator<ChildIterator>();
    ExportIterator<AttributeIterator>();
    ExportReader();

    PairTupleConverter<float>::Register();
    PairTupleConverter<std::string>::Register();
    PairTupleConverter<math::Vector2>::Register();
    PairTupleConverter<math::Vector3>::Register();
    PairTupleConverter<math::Vector4>::Register();
    PairTupleConverter<math::Quaternion>::Register();
    PairTupleConverter<math::Box2>::Register();
    PairTupleConverter<math::Box3>::Register();
}
