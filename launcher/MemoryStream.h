// A file already in memory, read by the Ogg Vorbis decoder through callbacks that behave
// like the C library's file functions.
#pragma once
#include <vorbis/vorbisfile.h>
#include <cstddef>
#include <vector>

namespace sound {

struct MemoryStream {
    const std::vector<unsigned char>& bytes;
    size_t position = 0;
};

// read, seek, close and tell over a MemoryStream given as the decoder's data source.
ov_callbacks MemoryStreamCallbacks();

}  // namespace sound
