// Named pipes and the other things a name can stand for, for tests of code that must never wait
// on one. A PipeGuard watches the test from a thread of its own: when the test has made no
// progress for `stall` (an open is waiting on a pipe, or a read on what it opened), it opens each
// pipe for reading and writing without waiting, which lets the waiting open go on, and closes it
// again, which ends the read. The test goes on and fails by name on Released() instead of
// hanging until the runner's timeout. The stall is seconds long: no slow machine takes that for
// one open.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

// What a name may stand for besides a regular file, as a test makes it at `path`.
enum class NotAFile { pipe, link_to_pipe, folder, link_to_folder, dev_null, link_to_dev_zero };

inline const char* Describe(NotAFile kind) {
    switch (kind) {
    case NotAFile::pipe: return "a named pipe";
    case NotAFile::link_to_pipe: return "a link to a named pipe";
    case NotAFile::folder: return "a folder";
    case NotAFile::link_to_folder: return "a link to a folder";
    case NotAFile::dev_null: return "a link to /dev/null";
    case NotAFile::link_to_dev_zero: return "a link to /dev/zero";
    }
    return "?";
}

// Makes it; a link's target is made beside the path with ".target" added, and the link names
// it relative to the link's folder. Answers the pipe a PipeGuard must watch, or an empty text.
inline std::string MakeNotAFile(NotAFile kind, const std::string& path) {
    const std::string target = path + ".target";
    const std::filesystem::path beside = std::filesystem::path(target).filename();
    switch (kind) {
    case NotAFile::pipe:
        mkfifo(path.c_str(), 0644);
        return path;
    case NotAFile::link_to_pipe:
        mkfifo(target.c_str(), 0644);
        std::filesystem::create_symlink(beside, path);
        return target;
    case NotAFile::folder:
        std::filesystem::create_directory(path);
        return "";
    case NotAFile::link_to_folder:
        std::filesystem::create_directory(target);
        std::filesystem::create_directory_symlink(beside, path);
        return "";
    case NotAFile::dev_null:
        std::filesystem::create_symlink("/dev/null", path);
        return "";
    case NotAFile::link_to_dev_zero:
        std::filesystem::create_symlink("/dev/zero", path);
        return "";
    }
    return "";
}

// Whether the path still stands for what MakeNotAFile made there.
inline bool StillNotAFile(NotAFile kind, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status own = fs::symlink_status(path, error);
    const fs::file_status to = fs::status(path, error);
    switch (kind) {
    case NotAFile::pipe: return fs::is_fifo(own);
    case NotAFile::link_to_pipe: return fs::is_symlink(own) && fs::is_fifo(to);
    case NotAFile::folder: return fs::is_directory(own) && fs::is_empty(path, error);
    case NotAFile::link_to_folder:
        return fs::is_symlink(own) && fs::is_directory(to) && fs::is_empty(path, error);
    case NotAFile::dev_null: return fs::is_symlink(own) && fs::read_symlink(path, error) == "/dev/null";
    case NotAFile::link_to_dev_zero:
        return fs::is_symlink(own) && fs::read_symlink(path, error) == "/dev/zero";
    }
    return false;
}

class PipeGuard {
public:
    explicit PipeGuard(std::vector<std::string> pipes,
                       std::chrono::milliseconds stall = std::chrono::seconds(5))
        : pipes_(std::move(pipes)), stall_(stall) {
        // A writer let go on a pipe that nobody reads any more must get an error, not the
        // signal that would end the test program.
        signal(SIGPIPE, SIG_IGN);
        watcher_ = std::thread([this] { Watch(); });
    }
    ~PipeGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        watcher_.join();
    }
    PipeGuard(const PipeGuard&) = delete;
    PipeGuard& operator=(const PipeGuard&) = delete;

    // The test calls this after each step of a loop.
    void Progress() { ++progress_; }
    // How many times the guard had to let a waiting open go.
    int Released() const { return released_; }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        long seen = progress_;
        while (!wake_.wait_for(lock, stall_, [this] { return done_; })) {
            if (progress_ != seen) {
                seen = progress_;
                continue;
            }
            ++released_;
            for (const std::string& pipe : pipes_) {
                int fd = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
                if (fd < 0)
                    continue;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                close(fd);
            }
        }
    }

    std::vector<std::string> pipes_;
    std::chrono::milliseconds stall_;
    std::atomic<long> progress_{0};
    std::atomic<int> released_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace test
