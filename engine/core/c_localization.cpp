// Script classes of the localised texts, in core.text.
#include <boost/python.hpp>
#include "core/Localization.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Localization;

namespace {
std::string GetString(ILocalization& texts, const std::string& key) { return texts.GetString(key); }
}  // namespace

void export_Localization() {
    bp::class_<ILocalization, std::shared_ptr<ILocalization>, boost::noncopyable> base(
        "ILocalization", bp::no_init);
    base.def("GetString", &GetString);
    RegisterScriptClass("c_localization", base.ptr(), client::SubmoduleClass);

    bp::class_<Localization, std::shared_ptr<Localization>, bp::bases<ILocalization>,
               boost::noncopyable>
        texts("Localization");
    texts.def(bp::init<const std::string&>())
        .def("AddFile", &Localization::AddFile)
        .def("Clear", &Localization::Clear)
        .def("__getattr__", &GetString);
    RegisterScriptClass("c_localization", texts.ptr(), client::SubmoduleClass);
}
