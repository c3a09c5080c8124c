// An input stream over bytes held elsewhere: readers that want a std::istream get one without
// copying the file.
#pragma once
#include <istream>
#include <algorithm>
#include <streambuf>

class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const void* data, std::size_t size) {
        // setg takes non-const pointers, so the const is cast away; nothing in this class writes
        // through them.
        char* begin = const_cast<char*>(static_cast<const char*>(data));
        // Null data yields an empty get area whatever the size, so the first read meets the end.
        setg(begin, begin, begin + (data ? size : 0));
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        off_type base = 0;
        if (dir == std::ios_base::cur)
            base = gptr() - eback();
        else if (dir == std::ios_base::end)
            base = egptr() - eback();
        const off_type to = base + off;
        // A target outside 0..size fails: with 10 bytes, seeking end+1 gives 11 and is refused,
        // while end-3 gives 7.
        if (to < 0 || to > egptr() - eback())
            return pos_type(off_type(-1));
        // Only the read position moves; the bounds stay as constructed.
        setg(eback(), eback() + to, egptr());
        return pos_type(to);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
    std::streamsize xsgetn(char* out, std::streamsize n) override {
        // Copies at most what remains; returning fewer than n tells istream::read it reached the
        // end.
        const std::streamsize have = std::min<std::streamsize>(n, egptr() - gptr());
        if (have > 0) {
            std::copy(gptr(), gptr() + have, out);
            gbump(static_cast<int>(have));
        }
        return have;
    }
};

class MemoryStream : public std::istream {
public:
    MemoryStream(const void* data, std::size_t size) : std::istream(nullptr), buffer(data, size) {
        // Bases are built before members, so the stream starts with no buffer and gets this one
        // once it exists.
        rdbuf(&buffer);
    }

private:
    MemoryBuffer buffer;
};
