#include "motion/Transition.h"
#include <boost/python.hpp>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include "IClientScene.h"
#include "core/FlagScope.h"
#include "core/ScriptCallers.h"
#include "core/ScriptSystem.h"
#include "foundation/math/Box.h"
#include "foundation/math/Color.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"
#include "types.h"

namespace bp = boost::python;

namespace client::controller {

namespace {

// (1 - k) a + k b in floating point, truncated toward zero and kept in the 32-bit range
// (an overshooting curve could otherwise leave it).
int LerpInt(float k, int a, int b) {
    double v = std::trunc((1.0 - k) * a + static_cast<double>(k) * b);
    if (!(v >= std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

int Lerp(float k, int a, int b) { return LerpInt(k, a, b); }
float Lerp(float k, float a, float b) { return (1 - k) * a + k * b; }
point_t Lerp(float k, const point_t& a, const point_t& b) {
    return point_t{LerpInt(k, a.x, b.x), LerpInt(k, a.y, b.y)};
}
rect_t Lerp(float k, const rect_t& a, const rect_t& b) {
    rect_t r = a;
    r.left = LerpInt(k, a.left, b.left);
    r.top = LerpInt(k, a.top, b.top);
    r.right = LerpInt(k, a.right, b.right);
    r.bottom = LerpInt(k, a.bottom, b.bottom);
    return r;
}
math::Vector2 Lerp(float k, const math::Vector2& a, const math::Vector2& b) {
    math::Vector2 r;
    return math::Vector2::Lerp(r, k, a, b);
}
math::Vector3 Lerp(float k, const math::Vector3& a, const math::Vector3& b) {
    math::Vector3 r;
    return math::Vector3::Lerp(r, k, a, b);
}
math::Quaternion Lerp(float k, const math::Quaternion& a, const math::Quaternion& b) {
    math::Quaternion r;
    return math::Quaternion::Lerp(r, k, a, b);
}
math::Box2 Lerp(float k, const math::Box2& a, const math::Box2& b) {
    return math::Box2(Lerp(k, a.min, b.min), Lerp(k, a.max, b.max));
}
math::Box3 Lerp(float k, const math::Box3& a, const math::Box3& b) {
    return math::Box3(Lerp(k, a.min, b.min), Lerp(k, a.max, b.max));
}
math::Color Lerp(float k, const math::Color& a, const math::Color& b) {
    math::Color r;
    return math::Color::Lerp(r, k, a, b);
}

}  // namespace

// A worker's functions for values of type T, which live in its byte arrays.
template <class T>
struct Transition::Typed {
    static_assert(sizeof(T) <= kValueBytes && alignof(T) <= 8, "a worker's value fits its storage");
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "worker values are copied and dropped as bytes");

    static T& Value(unsigned char* bytes) { return *std::launder(reinterpret_cast<T*>(bytes)); }
    static const T& Value(const unsigned char* bytes) {
        return *std::launder(reinterpret_cast<const T*>(bytes));
    }

    // The start value is read at the first applied step.
    static void Apply(Worker& w, PyObject* target, float k) {
        if (!w.started) {
            Value(w.start) = Start(w, target);
            w.started = true;
        }
        const bp::object value(Lerp(k, Value(w.start), Value(w.end)));
        if (PyObject_SetAttr(target, w.name.ptr(), value.ptr()) != 0)
            Failed(w);
    }
    static void Finalize(const Worker& w, const bp::object& target) {
        if (PyObject_SetAttr(target.ptr(), w.name.ptr(), bp::object(Value(w.end)).ptr()) != 0)
            Failed(w);
    }

    static T Start(const Worker& w, PyObject* target) {
        PyObject* current = PyObject_GetAttr(target, w.name.ptr());
        if (!current)
            Failed(w);
        const bp::object held{bp::handle<>(current)};
        bp::extract<T> read(current);
        if (read.check()) {
            try {
                return read();
            } catch (const bp::error_already_set&) {
                // The conversion's own words are the binding layer's.
                if (!PyErr_ExceptionMatches(PyExc_RuntimeError) && !PyErr_ExceptionMatches(PyExc_TypeError))
                    Failed(w);
                PyErr_Clear();
            } catch (const std::exception&) {
                // A text that is no number: the conversion throws past the interpreter, and
                // would leave the frame, and the scene's Run, with its library's words.
            }
        }
        // The attribute is of another kind than the end value: said in a script's words.
        const bp::object end(Value(w.end));
        if (PyObject* words = TweenStartWords(target, w.name.ptr(), current, end.ptr())) {
            PyErr_SetObject(PyExc_TypeError, words);
            Py_DECREF(words);
        }
        Failed(w);
    }

    [[noreturn]] static void Failed(const Worker& w);
};

const Transition::Worker* Transition::failed_worker = nullptr;

template <class T>
void Transition::Typed<T>::Failed(const Worker& w) {
    failed_worker = &w;
    throw bp::error_already_set();
}

template <class T>
void Transition::Add(const std::string& name, const T& end) {
    Worker w;
    w.name = bp::object(bp::handle<>(PyUnicode_InternFromString(name.c_str())));
    w.apply = &Typed<T>::Apply;
    w.finalize = &Typed<T>::Finalize;
    new (w.start) T{};
    new (w.end) T(end);
    if (!first.apply) {
        first = std::move(w);
    } else {
        if (!more)
            more = std::make_unique<std::vector<std::unique_ptr<Worker>>>();
        more->push_back(std::make_unique<Worker>(std::move(w)));
        has_more = true;
    }
}

template void Transition::Add<int>(const std::string&, const int&);
template void Transition::Add<float>(const std::string&, const float&);
template void Transition::Add<point_t>(const std::string&, const point_t&);
template void Transition::Add<rect_t>(const std::string&, const rect_t&);
template void Transition::Add<math::Vector2>(const std::string&, const math::Vector2&);
template void Transition::Add<math::Vector3>(const std::string&, const math::Vector3&);
template void Transition::Add<math::Quaternion>(const std::string&, const math::Quaternion&);
template void Transition::Add<math::Box2>(const std::string&, const math::Box2&);
template void Transition::Add<math::Box3>(const std::string&, const math::Box3&);
template void Transition::Add<math::Color>(const std::string&, const math::Color&);

bool Transition::AttachWidget(Widget* widget) {
    target.SetWidget(widget);
    widget_script = nullptr;
    widget_holds = false;
    return true;
}

bool Transition::AttachEntity(Entity* entity) {
    target.SetEntity(entity);
    entity_script = nullptr;
    entity_holds = false;
    has_entity = entity != nullptr;
    return true;
}

bp::object Transition::Target() const {
    PyObject* self = ScriptTarget();
    return self ? bp::object(bp::handle<>(bp::borrowed(self))) : bp::object();
}

inline void Transition::StepTween(float dt) {
    // A worker's script error ends this tween, printed, without Finished; the frame and
    // the owner's other controllers go on.
    try {
        PyObject* object = ScriptTarget();
        const float k = Fraction();
        elapsed += static_cast<float>(rate * dt);
        if (!(elapsed < time)) {
            Finalize();
            return;
        }
        if (!object || !first.apply)
            return;
        // The common step, one worker that has its start: its assignment is the last thing
        // the step does with the target.
        if (first.started && !has_more) {
            // A number, the most common kind, is written without a call through the pointer.
            if (first.apply == &Typed<float>::Apply)
                Typed<float>::Apply(first, object, k);
            else
                first.apply(first, object, k);
            return;
        }
        // Otherwise a getter or a setter may let go of the target before the others have
        // written: it is held until they have.
        const bp::object held(bp::handle<>(bp::borrowed(object)));
        ForEachWorker([&](Worker& worker) { worker.apply(worker, object, k); });
    } catch (const bp::error_already_set&) {
        NoteFailure();
        PrintScriptError();
        Dispose();
    }
}

template <class T, class... More>
bp::object Transition::EndValue(const Worker& w) {
    if (w.apply == &Typed<T>::Apply)
        return bp::object(Typed<T>::Value(w.end));
    if constexpr (sizeof...(More) > 0)
        return EndValue<More...>(w);
    else
        return bp::object();
}

void Transition::NoteFailure() {
    const Worker* worker = failed_worker;
    failed_worker = nullptr;
    // Only a worker of this tween: one that failed while a script finalized another tween
    // left its mark, and that tween's error has reached the script already.
    bool ours = worker == &first;
    ForEachWorker([&](Worker& w) { ours = ours || worker == &w; });
    if (!worker || !ours)
        return;
    // The end value is made with the error set aside: nothing may be made while it is pending.
    PyObject *type, *error, *traceback;
    PyErr_Fetch(&type, &error, &traceback);
    bp::object end;
    try {
        end = EndValue<int, float, point_t, rect_t, math::Vector2, math::Vector3, math::Quaternion, math::Box2,
                       math::Box3, math::Color>(*worker);
    } catch (const bp::error_already_set&) {
        PyErr_Clear();
    }
    PyErr_Restore(type, error, traceback);
    NoteScriptCaller("tween", {ScriptTarget(), worker->name.ptr(), end.ptr()});
}

void Transition::Update(float dt) {
    UpdateWith(dt, [this](float step) { StepTween(step); });
}

void Transition::Step(float dt) { StepTween(dt); }

void Transition::Finalize() {
    // A setter or a Finished handler that finalizes the tween again meanwhile changes nothing
    // more: the end values are written and Finished fires once.
    if (finalizing)
        return;
    const FlagScope scope(finalizing);
    bp::object object = Target();
    if (!object.is_none())
        ForEachWorker([&](Worker& worker) { worker.finalize(worker, object); });
    Finished.Invoke(EventSource{object.ptr(), "Finished", "Tween"});
    Dispose();
}

float Transition::GetValue() { return time == 0 ? 0 : elapsed / time; }

void Transition::SetValue(float value) { elapsed = time * value; }

}  // namespace client::controller
