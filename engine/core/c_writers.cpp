// The writers that replace sys.stdout and sys.stderr: script output reaches the log line by
// line, standard output at level 0 and standard error at level 2.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include <boost/python.hpp>
#include "IFramework.h"
#include "LogLevel.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "foundation/strings.h"

namespace bp = boost::python;

namespace {

// What a script writes: a str or bytes, taken as bytes a piece at a time (Pieces), so a text of
// hundreds of megabytes costs the writer a piece's copy, not the text's. A str takes the bytes
// os.fsencode gives it, so a traceback naming a file in a folder whose name is not UTF-8 is
// written too (the log shows such bytes escaped); a str that even that refuses (a lone surrogate
// of the script's own) is written with Python's backslash escapes rather than lose the line.
struct OutputText {
    PyObject* object;  // borrowed: the argument of the call

    static void* Convertible(PyObject* object) {
        return PyUnicode_Check(object) || PyBytes_Check(object) ? object : nullptr;
    }
    static void Construct(PyObject* object, bp::converter::rvalue_from_python_stage1_data* data) {
        void* storage = reinterpret_cast<bp::converter::rvalue_from_python_storage<OutputText>*>(data)->storage.bytes;
        new (storage) OutputText{object};
        data->convertible = storage;
    }
    static const PyTypeObject* ExpectedType() { return &PyUnicode_Type; }
    static void Register() {
        static bool registered = false;
        if (!registered)
            bp::converter::registry::push_back(&Convertible, &Construct, bp::type_id<OutputText>(), &ExpectedType);
        registered = true;
    }

    // Hands the text's bytes to `take` in order, a piece at a time.
    template <class Take>
    void Pieces(Take take) const {
        if (PyBytes_Check(object)) {
            take(std::string_view(PyBytes_AS_STRING(object), static_cast<std::size_t>(PyBytes_GET_SIZE(object))));
            return;
        }
        const Py_ssize_t length = PyUnicode_GetLength(object);
        for (Py_ssize_t at = 0; at < length; at += kCharacters) {
            bp::object bytes(bp::handle<>(Encoded(object, at, std::min(length, at + kCharacters))));
            take(std::string_view(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr()))));
        }
    }

private:
    static constexpr Py_ssize_t kCharacters = 1 << 16;  // a piece: at most 256 KiB of UTF-8

    static PyObject* Encoded(PyObject* text, Py_ssize_t start, Py_ssize_t end) {
        bp::object piece(bp::handle<>(PyUnicode_Substring(text, start, end)));
        PyObject* bytes = PyUnicode_AsEncodedString(piece.ptr(), "utf-8", "surrogateescape");
        if (!bytes) {
            PyErr_Clear();
            bytes = PyUnicode_AsEncodedString(piece.ptr(), "utf-8", "backslashreplace");
        }
        return bytes;  // null with an error set only when no memory is left: the handle raises it
    }
};

// Counts the lines the writers begin, so that the unfinished ones are logged at the end in the
// order they were begun.
std::uint64_t g_lines_begun = 0;

// The writers' lines are held, and logged, under this lock as well as the interpreter's: the
// exit hook reads and logs them without the interpreter, on whichever thread ended the process,
// while script threads may still be writing. Never destroyed, as the writers are not.
std::timed_mutex& LinesLock() {
    static std::timed_mutex* lock = new std::timed_mutex();
    return *lock;
}

// Each thread that writes has a number of its own, never given again: the system hands a new
// thread the identity of one that ended, and the new thread's lines must not carry on the old
// one's unfinished text.
std::uint64_t ThisThread() {
    static std::atomic<std::uint64_t> threads{0};
    thread_local const std::uint64_t mine = ++threads;
    return mine;
}

// A line still waiting for its line feed when the run ends.
struct Leftover {
    std::uint64_t begun;
    int level;
    std::string text;
};

// A thread's unfinished line is held up to this many bytes: a thread that writes without a line
// feed (a progress of dots, a dump of data) would otherwise hold everything it ever wrote.
constexpr std::size_t kHeldLine = std::size_t(1) << 20;

// Where a line held at its bound is cut: after its last whole UTF-8 character, so no character
// is split between two lines of the log. A byte that begins no character (a name's byte that is
// not UTF-8) is a character of its own here, as the log shows it.
std::size_t CutOf(const std::string& held) {
    std::size_t start = held.size();
    for (int back = 0; back < 4 && start > 0; ++back) {
        const unsigned char byte = static_cast<unsigned char>(held[--start]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: the character began before it
        const std::size_t length = byte < 0xC0 || byte >= 0xF8 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        return start + length > held.size() ? start : held.size();
    }
    return held.size();
}

template <int Level>
class Writer {
public:
    // A line is logged at its line feed; text after the last one waits for the next write of
    // the same thread. Threads write in turns, so each keeps its own unfinished line: one line
    // holds one thread's text. A line that reaches kHeldLine without a feed is logged as far as
    // it goes, and the rest carries on as a line of its own.
    void write(const OutputText& text) {
        const std::uint64_t thread = ThisThread();
        std::lock_guard<std::timed_mutex> held(LinesLock());
        Line& line = lines[thread];
        text.Pieces([&line](std::string_view bytes) {
            for (std::size_t feed; (feed = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(feed + 1)) {
                Append(line, bytes.substr(0, feed));
                Emit(line.text);
                line.text.clear();
            }
            Append(line, bytes);
        });
        if (line.text.empty())
            lines.erase(thread);
    }
    // Python 3 flushes its streams (print(flush=True), interpreter exit); lines are already
    // logged as they complete.
    void flush() {}

    // Hands over every thread's unfinished line, those of threads that have ended too, and
    // forgets them. The caller holds LinesLock.
    void TakeLeftovers(std::vector<Leftover>& into) {
        for (auto& entry : lines)
            into.push_back({entry.second.begun, Level, std::move(entry.second.text)});
        lines.clear();
    }

    static void Emit(const std::string& line) {
        if (IClientFramework* framework = GetFramework())
            framework->Log(Level, "%s", shared::ShowNul(line).c_str());
    }

private:
    struct Line {
        std::string text;
        std::uint64_t begun = 0;
    };
    // Holds the bytes on the line; when they would take it past kHeldLine, logs it as far as the
    // bound goes and goes on with the rest.
    static void Append(Line& line, std::string_view bytes) {
        while (!bytes.empty()) {
            if (line.text.empty())
                line.begun = ++g_lines_begun;
            const std::size_t room = kHeldLine - line.text.size();
            if (bytes.size() <= room) {
                line.text.append(bytes.data(), bytes.size());
                return;
            }
            line.text.append(bytes.data(), room);
            bytes.remove_prefix(room);
            const std::size_t cut = CutOf(line.text);
            Emit(line.text.substr(0, cut));
            line.text.erase(0, cut);
            if (!line.text.empty())
                line.begun = ++g_lines_begun;
        }
    }

    std::map<std::uint64_t, Line> lines;  // by the writing thread's number
};

typedef Writer<LogLevel::Information> MSG_LOG_writer;
typedef Writer<LogLevel::Error> MSG_ERROR_writer;

// One process-wide instance each, living until the process ends (the interpreter is never
// finalised before that).
MSG_LOG_writer& LogWriter() {
    static MSG_LOG_writer* writer = new MSG_LOG_writer();
    return *writer;
}
MSG_ERROR_writer& ErrorWriter() {
    static MSG_ERROR_writer* writer = new MSG_ERROR_writer();
    return *writer;
}

template <class W>
bp::class_<W> Declare(const char* name, const char* doc) {
    bp::class_<W> writer(name, doc);
    writer.def("write", &W::write, "write(text): logs the text line by line; a line ends at each line feed. A line held past a mebibyte without one is logged a mebibyte at a time, cut between characters.")
        .def("flush", &W::flush, "Does nothing (Python calls it): a line is logged at its line feed, and text after the last one waits for the next write; text still waiting when the run ends is logged then, as a line of its own.");
    RegisterScriptClass("c_writers", writer.ptr(), client::WriterClass);
    return writer;
}

// The interpreter's own streams are flushed before they are replaced: it is never finalised,
// so text a script printed before importing core would otherwise stay in their buffers. A
// stream a script set before it imported core runs the script's Python here: what that raised
// that is no Exception (an interrupt landing there) fails the import.
void FlushStream(bp::object& sys, const char* name) {
    PyObject* stream = PyObject_GetAttrString(sys.ptr(), name);
    PyObject* result = stream ? PyObject_CallMethod(stream, "flush", nullptr) : nullptr;
    Py_XDECREF(result);
    Py_XDECREF(stream);
    if (!client::ClearScriptError())
        bp::throw_error_already_set();
}

// Takes both writers' unfinished lines and logs them in the order they were begun. The caller
// holds LinesLock, under which the writers log too.
void LogLeftovers() {
    std::vector<Leftover> leftovers;
    LogWriter().TakeLeftovers(leftovers);
    ErrorWriter().TakeLeftovers(leftovers);
    std::sort(leftovers.begin(), leftovers.end(),
              [](const Leftover& a, const Leftover& b) { return a.begun < b.begun; });
    for (const Leftover& leftover : leftovers) {
        if (leftover.level == LogLevel::Error)
            MSG_ERROR_writer::Emit(leftover.text);
        else
            MSG_LOG_writer::Emit(leftover.text);
    }
}

std::atomic<bool> g_run_under_way{false};  // see FinishScriptOutputLinesAtExit

// The process ends inside the run: Xlib's handler of a broken connection to the X server calls
// exit, and so does Python's handling of a SystemExit raised in a handler. The end of the run,
// which logs the unfinished lines, never comes. No Python here: the interpreter may be held by
// the thread that called exit, or by another that goes on running. A thread stuck in a write
// holding the lines (its log's pipe full) costs the lines, not the exit.
void LogLeftoversAtExit() {
    if (!g_run_under_way)
        return;
    std::unique_lock<std::timed_mutex> held(LinesLock(), std::chrono::seconds(2));
    if (held)
        LogLeftovers();
}

}  // namespace

void client::FinishScriptOutputLines() {
    std::lock_guard<std::timed_mutex> held(LinesLock());
    LogLeftovers();
}

void client::FinishScriptOutputLinesAtExit(bool under_way) {
    static const bool hooked = std::atexit(LogLeftoversAtExit) == 0;
    g_run_under_way = under_way && hooked;
}

void export_Writers() {
    bp::object sys = bp::import("sys");
    FlushStream(sys, "stderr");
    FlushStream(sys, "stdout");
    OutputText::Register();
    Declare<MSG_ERROR_writer>("MSG_ERROR_writer", "sys.stderr: what a script writes there is logged at level 2, line by line.");
    sys.attr("stderr") = bp::object(bp::ptr(&ErrorWriter()));
    Declare<MSG_LOG_writer>("MSG_LOG_writer", "sys.stdout: what a script prints is logged at level 0, line by line.");
    sys.attr("stdout") = bp::object(bp::ptr(&LogWriter()));
}
