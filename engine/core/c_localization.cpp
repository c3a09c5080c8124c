// Script classes of the localised texts, in core.text.
#include <boost/python.hpp>
#include "core/Localization.h"
#include "core/ScriptSystem.h"
#include "foundation/strings.h"

namespace bp = boost::python;
using client::Localization;

namespace {
// A text is kept as the file's bytes, which need not be UTF-8 (a one-byte code page, each byte
// drawn as its own glyph); a script gets a str, the bytes that do not decode replaced as Python
// does.
std::string GetString(ILocalization& texts, const std::string& key) {
    std::string text = texts.GetString(key);
    shared::ReplaceUndecodable(text);
    return text;
}
void AddFile(Localization& texts, const client::FilePath& name) { texts.AddFile(name); }
}  // namespace

void export_Localization() {
    bp::class_<ILocalization, std::shared_ptr<ILocalization>, boost::noncopyable> base(
        "ILocalization", "Localised texts by key (Lib.texts).", bp::no_init);
    base.def("GetString", &GetString, "GetString(key): the text of that key in the current language; the key itself when there is none.");
    RegisterScriptClass("c_localization", base.ptr(), client::SubmoduleClass);

    bp::class_<Localization, std::shared_ptr<Localization>, bp::bases<ILocalization>,
               boost::noncopyable>
        texts("Localization", "A set of localised texts read from text files of entries; texts.KEY is GetString('KEY').");
    texts.def(bp::init<client::FilePath>("Localization(name): the texts of that file."))
        .def("AddFile", &AddFile, "AddFile(name): adds the entries of another text file.")
        .def("Clear", &Localization::Clear, "Forgets every entry.")
        .def("__getattr__", &GetString, "texts.KEY: the text of that key.");
    RegisterScriptClass("c_localization", texts.ptr(), client::SubmoduleClass);
}
