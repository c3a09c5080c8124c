#include "motion/Transition.h"
#include <boost/python.hpp>
#include <cmath>
#include <limits>
#include "IClientScene.h"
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

template <class T, class Name>
class Transition::Worker : public Transition::IWorker {
public:
    // The attribute's name is interned once: every step assigns through it.
    Worker(const Name& name_, const T& end_)
        : name(bp::handle<>(PyUnicode_InternFromString(name_.c_str()))), end(end_) {}

    void Apply(const bp::object& target, float k) override {
        if (!started) {
            start = bp::extract<T>(bp::getattr(target, name))();
            started = true;
        }
        bp::setattr(target, name, bp::object(Lerp(k, start, end)));
    }
    void Finalize(const bp::object& target) override { bp::setattr(target, name, bp::object(end)); }

private:
    bp::object name;
    T start{};
    T end;
    bool started = false;
};

template <class T>
void Transition::Add(const std::string& name, const T& end) {
    workers.push_back(std::make_unique<Worker<T>>(name, end));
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
    return true;
}

bool Transition::AttachEntity(Entity* entity) {
    target.SetEntity(entity);
    return true;
}

bp::object Transition::Target() const {
    PyObject* self = target.GetScriptObject();
    return self ? bp::object(bp::handle<>(bp::borrowed(self))) : bp::object();
}

float Transition::Fraction() const {
    switch (flags) {
        case math::EaseFlags::In: return easer->In(elapsed, 0, 1, time);
        case math::EaseFlags::Out: return easer->Out(elapsed, 0, 1, time);
        case math::EaseFlags::InOut: return easer->InOut(elapsed, 0, 1, time);
    }
    return 0;
}

void Transition::Step(float dt) {
    // A worker's script error ends this tween, printed, without Finished; the frame and
    // the owner's other controllers go on.
    try {
        bp::object object = Target();
        const float k = Fraction();
        elapsed += static_cast<float>(rate * dt);
        if (!(elapsed < time)) {
            Finalize();
            return;
        }
        if (!object.is_none())
            for (const std::unique_ptr<IWorker>& worker : workers)
                worker->Apply(object, k);
    } catch (const bp::error_already_set&) {
        PrintScriptError();
        Dispose();
    }
}

void Transition::Finalize() {
    bp::object object = Target();
    if (!object.is_none())
        for (const std::unique_ptr<IWorker>& worker : workers)
            worker->Finalize(object);
    Finished.Invoke();
    Dispose();
}

float Transition::GetValue() { return time == 0 ? 0 : elapsed / time; }

void Transition::SetValue(float value) { elapsed = time * value; }

}  // namespace client::controller
