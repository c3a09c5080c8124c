// Counts the blocks the embedded interpreter takes from its object allocator, for benchmarks
// that report "heap blocks per call" beside their times. Install it before Py_Initialize; it
// only forwards to the interpreter's own allocator. Freelists hide objects that are reused
// (floats, small tuples, dicts), so a count of 0 means nothing reached the allocator.
#pragma once
#include <Python.h>

namespace bench {

inline PyMemAllocatorEx& OriginalObjectAllocator() {
    static PyMemAllocatorEx original;
    return original;
}

inline long long& PythonAllocations() {
    static long long count = 0;
    return count;
}

inline void CountPythonAllocations() {
    struct Counting {
        static void* Malloc(void* ctx, size_t size) {
            ++PythonAllocations();
            return OriginalObjectAllocator().malloc(ctx, size);
        }
        static void* Calloc(void* ctx, size_t count, size_t size) {
            ++PythonAllocations();
            return OriginalObjectAllocator().calloc(ctx, count, size);
        }
        static void* Realloc(void* ctx, void* p, size_t size) {
            return OriginalObjectAllocator().realloc(ctx, p, size);
        }
        static void Free(void* ctx, void* p) { OriginalObjectAllocator().free(ctx, p); }
    };
    PyMem_GetAllocator(PYMEM_DOMAIN_OBJ, &OriginalObjectAllocator());
    PyMemAllocatorEx counting{OriginalObjectAllocator().ctx, Counting::Malloc, Counting::Calloc,
                              Counting::Realloc, Counting::Free};
    PyMem_SetAllocator(PYMEM_DOMAIN_OBJ, &counting);
}

}  // namespace bench
