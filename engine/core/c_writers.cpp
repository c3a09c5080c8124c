// The writers that replace sys.stdout and sys.stderr: script output reaches the log line by
// line, standard output at level 0 and standard error at level 2.
#include <cstdint>
#include <boost/python.hpp>
#include "IFramework.h"
#include "LogLevel.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"

namespace bp = boost::python;

namespace {

// Counts the lines the writers begin (under the interpreter lock), so that the unfinished ones
// are logged at the end in the order they were begun.
std::uint64_t g_lines_begun = 0;

template <int Level>
class Writer {
public:
    // A line is logged at its line feed; text after the last one waits for the next write.
    void write(const std::string& text) {
        for (char c : text) {
            if (c == '\n') {
                if (IClientFramework* framework = GetFramework())
                    framework->Log(Level, "%s", line.c_str());
                line.clear();
            } else {
                if (line.empty())
                    begun = ++g_lines_begun;
                line += c;
            }
        }
    }
    // Python 3 flushes its streams (print(flush=True), interpreter exit); lines are already
    // logged as they complete.
    void flush() {}
    // At the end of a run the text after the last line feed is logged as a line of its own:
    // nothing writes after it, and it would otherwise be lost with the process.
    void finish() {
        if (line.empty())
            return;
        if (IClientFramework* framework = GetFramework())
            framework->Log(Level, "%s", line.c_str());
        line.clear();
    }

    // When the line waiting now was begun (0: none waits).
    std::uint64_t Begun() const { return line.empty() ? 0 : begun; }

private:
    std::string line;
    std::uint64_t begun = 0;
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
    writer.def("write", &W::write, "write(text): logs the text line by line; a line ends at each line feed.")
        .def("flush", &W::flush, "Does nothing (Python calls it): a line is logged at its line feed, and text after the last one waits for the next write; text still waiting when the run ends is logged then, as a line of its own.");
    RegisterScriptClass("c_writers", writer.ptr(), client::WriterClass);
    return writer;
}

// The interpreter's own streams are flushed before they are replaced: it is never finalised,
// so text a script printed before importing core would otherwise stay in their buffers.
void FlushStream(bp::object& sys, const char* name) {
    PyObject* stream = PyObject_GetAttrString(sys.ptr(), name);
    PyObject* result = stream ? PyObject_CallMethod(stream, "flush", nullptr) : nullptr;
    Py_XDECREF(result);
    Py_XDECREF(stream);
    PyErr_Clear();
}

}  // namespace

void client::FinishScriptOutputLines() {
    if (ErrorWriter().Begun() != 0 && (LogWriter().Begun() == 0 || ErrorWriter().Begun() < LogWriter().Begun()))
        ErrorWriter().finish();
    LogWriter().finish();
    ErrorWriter().finish();
}

void export_Writers() {
    bp::object sys = bp::import("sys");
    FlushStream(sys, "stderr");
    FlushStream(sys, "stdout");
    Declare<MSG_ERROR_writer>("MSG_ERROR_writer", "sys.stderr: what a script writes there is logged at level 2, line by line.");
    sys.attr("stderr") = bp::object(bp::ptr(&ErrorWriter()));
    Declare<MSG_LOG_writer>("MSG_LOG_writer", "sys.stdout: what a script prints is logged at level 0, line by line.");
    sys.attr("stdout") = bp::object(bp::ptr(&LogWriter()));
}
