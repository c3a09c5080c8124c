#include "platform/RegularFile.h"
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// The open(2) flags of an fopen mode and the mode fdopen is given for them (fdopen neither
// creates nor truncates); false for a mode fopen refuses.
bool ModeFlags(const char* mode, int& flags, const char*& stream_mode) {
    static const struct {
        char first;
        bool update;
        int flags;
        const char* stream_mode;
    } kModes[] = {
        {'r', false, O_RDONLY, "r"},
        {'r', true, O_RDWR, "r+"},
        {'w', false, O_WRONLY | O_CREAT | O_TRUNC, "w"},
        {'w', true, O_RDWR | O_CREAT | O_TRUNC, "w+"},
        {'a', false, O_WRONLY | O_CREAT | O_APPEND, "a"},
        {'a', true, O_RDWR | O_CREAT | O_APPEND, "a+"},
    };
    if (!mode || !*mode)
        return false;
    bool update = false;
    int extra = 0;
    // As glibc reads the rest: '+', 'x' (fail when it exists), 'b' and the others ignored, and
    // nothing after a ',' (the ",ccs=" of wide streams).
    for (const char* c = mode + 1; *c && *c != ','; ++c) {
        if (*c == '+')
            update = true;
        else if (*c == 'x')
            extra |= O_EXCL;
    }
    for (const auto& m : kModes) {
        if (m.first == mode[0] && m.update == update) {
            flags = m.flags | (m.flags & O_CREAT ? extra : 0);
            stream_mode = m.stream_mode;
            return true;
        }
    }
    return false;
}
}  // namespace

int OpenRegularFile(const char* path, int flags, mode_t mode) {
    // Without O_NONBLOCK a pipe with no reader (or no writer) holds open(2) itself; with it, the
    // open returns at once and the check below turns the pipe away.
    int fd = open(path, (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat info;
    int status = 0;
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    else if ((flags & O_TRUNC) && ftruncate(fd, 0) != 0)
        error = errno;
    else if ((status = fcntl(fd, F_GETFL)) < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        error = errno;
    if (error) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::FILE* OpenRegularFile(const char* path, const char* mode) {
    int flags = 0;
    const char* stream_mode = nullptr;
    if (!ModeFlags(mode, flags, stream_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = OpenRegularFile(path, flags, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, stream_mode);
    if (!file) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

}  // namespace platform
