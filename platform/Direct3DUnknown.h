// The reference-counted root of every object the device layer hands out (the Direct3D
// object, devices, surfaces, and the drawing half's textures, buffers, declarations and
// shaders). As in Direct3D, the maker holds the first reference and Release deletes the
// object when the last one goes.
#pragma once
#include "platform/d3d9types.h"

class Direct3DUnknown {
public:
    ULONG AddRef() { return ++references; }
    ULONG Release() {
        ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    ULONG GetReferenceCount() const { return references; }

    Direct3DUnknown(const Direct3DUnknown&) = delete;
    Direct3DUnknown& operator=(const Direct3DUnknown&) = delete;

protected:
    Direct3DUnknown() = default;
    virtual ~Direct3DUnknown() = default;

private:
    ULONG references = 1;
};

// Releases and nulls a pointer held on a Direct3D object.
template <class T>
void SafeRelease(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}
