// Implicit conversions from script values: text and tuples become the engine's values.
#include "foundation/math/c_convert.h"
#include <boost/lexical_cast.hpp>
#include <cstddef>
#include <iostream>
#include "foundation/math/Math.h"
#include "foundation/strings.h"
#include "types.h"

namespace script_convert {

namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

// Text stand-ins: data files and scripts keep flags, numbers and curve names as text. Each
// is built from the text and hands its value on to the target type.
struct BooleanProxy {
    bool value;
    // Only "1" and TRUE in any case are true: "yes", "0" and "" are false, never an error.
    explicit BooleanProxy(const std::string& text)
        : value(text == "1" || EqualsIgnoringCase(text, "TRUE")) {}
    operator bool() const { return value; }
};

struct FloatProxy {
    float value;
    // The whole text must be the number: blanks around it are rejected with the cast's error.
    explicit FloatProxy(const std::string& text) : value(boost::lexical_cast<float>(text)) {}
    operator float() const { return value; }
};

struct IntegerProxy {
    int value;
    explicit IntegerProxy(const std::string& text) : value(boost::lexical_cast<int>(text)) {}
    operator int() const { return value; }
};

struct InterpolationProxy {
    math::InterpolationType value = math::InterpolationType::Linear;
    explicit InterpolationProxy(const std::string& text) {
        // Quad (4) has no name here: data files that ask for it get the warning and Linear.
        static const std::pair<const char*, math::InterpolationType> names[] = {
            {"Linear", math::InterpolationType::Linear}, {"Sine", math::InterpolationType::Sine},
            {"Quint", math::InterpolationType::Quint},   {"Quart", math::InterpolationType::Quart},
            {"Expo", math::InterpolationType::Expo},     {"Elastic", math::InterpolationType::Elastic},
            {"Cubic", math::InterpolationType::Cubic},   {"Circ", math::InterpolationType::Circ},
            {"Bounce", math::InterpolationType::Bounce}, {"Back", math::InterpolationType::Back},
        };
        for (const auto& name : names)
            if (EqualsIgnoringCase(text, name.first)) {
                value = name.second;
                return;
            }
        std::clog << "Can't convert string '" << shared::ShowBytes(text) << "' to Interpolation type, assuming Linear."
                  << std::endl;
    }
    operator math::InterpolationType() const { return value; }
};

struct EaseFlagsProxy {
    math::EaseFlags value = math::EaseFlags::InOut;
    explicit EaseFlagsProxy(const std::string& text) {
        static const std::pair<const char*, math::EaseFlags> names[] = {
            {"In", math::EaseFlags::In}, {"Out", math::EaseFlags::Out}, {"InOut", math::EaseFlags::InOut},
        };
        for (const auto& name : names)
            if (EqualsIgnoringCase(text, name.first)) {
                value = name.second;
                return;
            }
        std::clog << "Can't convert string '" << shared::ShowBytes(text) << "' to Ease type, assuming InOut." << std::endl;
    }
    operator math::EaseFlags() const { return value; }
};

template <class Proxy, class Target>
void RegisterProxy() {
    RegisterFromText<Proxy>();
    bp::implicitly_convertible<Proxy, Target>();
}

// Tuple fillers: item i into component i, each through the full conversion of its type, so
// an item may itself be numeric text.
template <class T, int Count>
void FillComponents(const bp::tuple& items, T& value) {
    for (int i = 0; i < Count; ++i) value[i] = bp::extract<float>(items[i]);
}

template <class Box, int Axes>
void FillBox(const bp::tuple& items, Box& box) {
    for (int i = 0; i < Axes; ++i) {
        box.min[i] = bp::extract<float>(items[i]);
        box.max[i] = bp::extract<float>(items[Axes + i]);
    }
}

// Three items are yaw, pitch and roll in degrees, four the components; any other length
// leaves the identity.
void FillQuaternion(const bp::tuple& items, math::Quaternion& q) {
    const auto n = bp::len(items);
    if (n == 3) {
        float yaw = bp::extract<float>(items[0]);
        float pitch = bp::extract<float>(items[1]);
        float roll = bp::extract<float>(items[2]);
        q = math::Quaternion(yaw, pitch, roll);
    } else if (n == 4) {
        FillComponents<math::Quaternion, 4>(items, q);
    } else {
        q = math::Quaternion::Identity;
    }
}

template <class Record>
void FillPair(const bp::tuple& items, Record& record) {
    int* fields = reinterpret_cast<int*>(&record);
    fields[0] = bp::extract<int>(items[0]);
    fields[1] = bp::extract<int>(items[1]);
}

void FillRectangle(const bp::tuple& items, rect_t& r) {
    r.left = bp::extract<int>(items[0]);
    r.top = bp::extract<int>(items[1]);
    r.right = bp::extract<int>(items[2]);
    r.bottom = bp::extract<int>(items[3]);
}

static_assert(sizeof(point_t) == 2 * sizeof(int) && sizeof(dim_t) == 2 * sizeof(int) &&
                  sizeof(range_t) == 2 * sizeof(int),
              "the two-field records are read as two ints in memory order");

// The integer records read with sscanf: fields after the first mismatch stay 0.
template <class Record>
struct RecordReader {
    static const char* format;
    static int count;
    static void* Convertible(PyObject* object) { return FromText<Record>::Convertible(object); }
    static void Construct(PyObject* object, bp::converter::rvalue_from_python_stage1_data* data) {
        std::string text = bp::extract<std::string>(object);
        Record record{};
        int* f = reinterpret_cast<int*>(&record);
        if (count == 2)
            std::sscanf(text.c_str(), format, &f[0], &f[1]);
        else
            std::sscanf(text.c_str(), format, &f[0], &f[1], &f[2], &f[3]);
        data->convertible = new (Storage<Record>(data)) Record(record);
    }
    static void Register() { bp::converter::registry::push_back(&Convertible, &Construct, bp::type_id<Record>()); }
};
template <> const char* RecordReader<point_t>::format = "%d,%d";
template <> int RecordReader<point_t>::count = 2;
template <> const char* RecordReader<dim_t>::format = "%d,%d";
template <> int RecordReader<dim_t>::count = 2;
template <> const char* RecordReader<range_t>::format = "%d,%d";
template <> int RecordReader<range_t>::count = 2;
template <> const char* RecordReader<rect_t>::format = "%d,%d,%d,%d";
template <> int RecordReader<rect_t>::count = 4;

}  // namespace

void RegisterPointFromText() { RecordReader<point_t>::Register(); }
void RegisterSizeFromText() { RecordReader<dim_t>::Register(); }
void RegisterRangeFromText() { RecordReader<range_t>::Register(); }
void RegisterRectangleFromText() { RecordReader<rect_t>::Register(); }

void RegisterValueConversions() {
    RegisterProxy<BooleanProxy, bool>();
    RegisterProxy<FloatProxy, float>();
    RegisterProxy<IntegerProxy, int>();
    RegisterProxy<InterpolationProxy, math::InterpolationType>();
    RegisterProxy<EaseFlagsProxy, math::EaseFlags>();
    RegisterFromText<math::Box2>();

    RegisterFromTuple<math::Vector2, 2, &FillComponents<math::Vector2, 2>>();
    RegisterFromTuple<math::Vector3, 3, &FillComponents<math::Vector3, 3>>();
    RegisterFromTuple<math::Vector4, 4, &FillComponents<math::Vector4, 4>>();
    RegisterFromTuple<math::Box2, 4, &FillBox<math::Box2, 2>>();
    RegisterFromTuple<math::Box3, 6, &FillBox<math::Box3, 3>>();
    RegisterFromTuple<math::Quaternion, -1, &FillQuaternion>();
    RegisterFromTuple<point_t, 2, &FillPair<point_t>>();
    RegisterFromTuple<dim_t, 2, &FillPair<dim_t>>();
    RegisterFromTuple<range_t, 2, &FillPair<range_t>>();
    RegisterFromTuple<rect_t, 4, &FillRectangle>();
}

}  // namespace script_convert
