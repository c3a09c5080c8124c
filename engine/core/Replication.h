// A per-object registry of members that can be written to and read from a byte stream, one
// entry per member, in registration order.
#pragma once
#include <istream>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include "foundation/math/Color.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"

namespace client {

// Vectors, quaternions and colours are stored raw: the machine's little-endian floats and the
// packed colour.
template <class V>
std::istream& ReadValue(std::istream& in, V& value) {
    return in.read(reinterpret_cast<char*>(&value), sizeof(V));
}
template <class V>
std::ostream& WriteValue(std::ostream& out, const V& value) {
    return out.write(reinterpret_cast<const char*>(&value), sizeof(V));
}

// A text is written with its terminating zero byte. It is read as a word (leading white space
// skipped) that ends at white space, at the end of the stream, or at the zero byte Write puts
// after it, which is consumed: a text written by Write reads back without swallowing the raw
// values behind it.
std::istream& ReadValue(std::istream& in, std::string& text);
std::ostream& WriteValue(std::ostream& out, const std::string& text);

template <class T>
class Replication {
public:
    struct IEntry {
        virtual std::istream& Read(T& owner, std::istream& in) const = 0;
        virtual std::ostream& Write(const T& owner, std::ostream& out) const = 0;
        virtual ~IEntry() = default;
    };

    template <class V>
    struct NativeEntry : IEntry {
        explicit NativeEntry(V T::*member_) : member(member_) {}
        std::istream& Read(T& owner, std::istream& in) const override {
            return ReadValue(in, owner.*member);
        }
        std::ostream& Write(const T& owner, std::ostream& out) const override {
            return WriteValue(out, owner.*member);
        }
        V T::*member;
    };

    Replication& Register(std::string T::*member) { return Add(new NativeEntry<std::string>(member)); }
    Replication& Register(math::Vector3 T::*member) { return Add(new NativeEntry<math::Vector3>(member)); }
    Replication& Register(math::Quaternion T::*member) {
        return Add(new NativeEntry<math::Quaternion>(member));
    }
    Replication& Register(math::Color T::*member) { return Add(new NativeEntry<math::Color>(member)); }

    const std::list<std::unique_ptr<IEntry>>& GetEntries() const { return entries; }

private:
    Replication& Add(IEntry* entry) {
        entries.emplace_back(entry);
        return *this;
    }

    std::list<std::unique_ptr<IEntry>> entries;
};

}  // namespace client
