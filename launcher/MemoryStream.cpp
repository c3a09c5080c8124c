#include "launcher/MemoryStream.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sound {

namespace {

size_t Read(void* to, size_t size, size_t count, void* from) {
    MemoryStream& stream = *static_cast<MemoryStream*>(from);
    if (size == 0)
        return 0;
    size_t left = stream.bytes.size() - stream.position;
    size_t n = std::min(count, left / size) * size;
    if (n > 0) {
        std::memcpy(to, stream.bytes.data() + stream.position, n);
        stream.position += n;
    }
    return n / size;
}

// Like fseek: from the start, the position or the end (size + offset); the end itself is
// a valid place to be, past it is not.
int Seek(void* from, ogg_int64_t offset, int origin) {
    MemoryStream& stream = *static_cast<MemoryStream*>(from);
    ogg_int64_t size = ogg_int64_t(stream.bytes.size());
    ogg_int64_t target = ogg_int64_t(stream.position);
    bool overflow = false;
    if (origin == SEEK_SET)
        target = offset;
    else if (origin == SEEK_CUR)
        overflow = __builtin_add_overflow(target, offset, &target);
    else if (origin == SEEK_END)
        overflow = __builtin_add_overflow(size, offset, &target);
    if (overflow || target < 0 || target > size)
        return -1;
    stream.position = size_t(target);
    return 0;
}

int Close(void*) { return 0; }

long Tell(void* from) { return long(static_cast<MemoryStream*>(from)->position); }

}  // namespace

ov_callbacks MemoryStreamCallbacks() { return ov_callbacks{Read, Seek, Close, Tell}; }

}  // namespace sound
