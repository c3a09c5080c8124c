// Script access to the engine's services: the class Lib.
//
// So far it carries the services the engine itself makes (the variable bucket and the
// localised texts) and the phone switch; the launcher's services join it here.
#include <boost/python.hpp>
#include "IBucket.h"
#include "IFramework.h"
#include "ILocalization.h"
#include "core/Client.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "foundation/math/c_convert.h"

namespace bp = boost::python;

namespace {
struct Lib {};

std::shared_ptr<IBucket> GetVars() { return GetFramework()->GetBucket(); }
std::shared_ptr<ILocalization> GetTexts() { return GetFramework()->GetLocalization(); }
bool GetPhone() { return client::Process().phone; }
}  // namespace

void export_Lib() {
    bp::class_<IBucket, std::shared_ptr<IBucket>, boost::noncopyable> bucket("IBucket", bp::no_init);
    RegisterScriptClass("c_lib", bucket.ptr(), client::CoreClass);

    bp::class_<Lib> lib("Lib", bp::no_init);
    lib.add_static_property("vars", &GetVars)
        .add_static_property("texts", &GetTexts)
        .add_static_property("phone", &GetPhone);
    RegisterScriptClass("c_lib", lib.ptr(), client::CoreClass);

    // Text for the integer records ("10,20"); each belongs right after its script class
    // (Point, Size, Range, Rectangle) once those are declared here.
    script_convert::RegisterPointFromText();
    script_convert::RegisterSizeFromText();
    script_convert::RegisterRangeFromText();
    script_convert::RegisterRectangleFromText();
}
