// The embedded interpreter: its start, the interrupts that reach the scripts from outside and
// from the handlers the engine calls, the printing of a script's error, and the registry of the
// classes the module core exports.
//
// Sections:
//   the wake-up
//   the class registry
//   interrupts in handlers
//   printing an error
//   file paths
//   start-up
#include "core/ScriptSystem.h"
#include <boost/python.hpp>
#include <pthread.h>
#include <signal.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>
#include "IClient.h"
#include "IFramework.h"
#include "LogLevel.h"
#include "foundation/framework.h"

extern "C" PyObject* PyInit_core();

namespace {
std::list<client::ScriptClassRecord>& Classes() {
    static std::list<client::ScriptClassRecord> classes;
    return classes;
}

// The thread that started the interpreter: the one that runs every script, Python's main thread.
std::atomic<unsigned long> g_script_thread{0};
pthread_t g_script_pthread;
// Interrupts set on that thread: a printing that saw this change may have swallowed one.
std::atomic<unsigned long long> g_interrupts_set{0};
// A wake-up sent to that thread whose interrupt has not been raised yet.
std::atomic<bool> g_wake_pending{false};
// Where the start script is: interrupts from outside reach the scripts only while it runs, not
// the Python the client's end runs. One that came before it is kept for its first line.
enum class StartState { before, running, ended };
std::atomic<StartState> g_start_state{StartState::before};
// The first interrupt, as far as the start script is concerned: one that arrived before it ran
// is its first line's, and once raised there the launcher's later call has nothing left to do.
enum Arrival : int { kNoInterrupt, kBeforeStart, kRaisedAtStart };
std::atomic<int> g_arrival{kNoInterrupt};

void NoteBeforeStart() {
    int none = kNoInterrupt;
    g_arrival.compare_exchange_strong(none, kBeforeStart);
}
// When a frame loop found the quit since the last interrupt (milliseconds of the steady
// clock), 0 when none has.
std::atomic<long long> g_quit_found{0};

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Check(PyStatus status) {
    if (PyStatus_Exception(status))
        throw std::runtime_error(status.err_msg ? status.err_msg : "Python start-up failed");
}

// --- the wake-up ---------------------------------------------------------------------------------

// A script blocked in C (time.sleep, a lock's acquire, a join, an Event's wait) runs no
// instruction, so an asynchronous exception would wait for the block to end. The interrupt
// travels as Python's own answer to a signal does instead: this signal, sent to the scripts'
// thread, has Python's handler, installed without SA_RESTART, which notes it and breaks the
// blocking call; the call asks Python for its signals' handlers, and this one's raises
// KeyboardInterrupt. A script that runs instructions meets it at the next one, as an
// asynchronous exception. SIGINT and SIGTERM stay the launcher's, which counts them.
int WakeSignal() { return SIGRTMIN + 2; }

PyObject* Woken(PyObject*, PyObject*) {
    g_wake_pending = false;
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    return nullptr;
}

PyMethodDef g_woken = {"interrupt_woken", &Woken, METH_VARARGS,
                       "Raises KeyboardInterrupt: the launcher's answer to the first Ctrl+C or SIGTERM."};

// The signal's own action ends the process: it is sent only once its handler is in place.
bool g_wake_installed = false;

// On the thread that started the interpreter, Python's main thread: only it may set a handler.
void InstallWakeUp() {
    PyObject* module = PyImport_ImportModule("_signal");
    PyObject* handler = module ? PyCFunction_New(&g_woken, nullptr) : nullptr;
    PyObject* old = handler ? PyObject_CallMethod(module, "signal", "iO", WakeSignal(), handler) : nullptr;
    g_wake_installed = old != nullptr;
    Py_XDECREF(old);
    Py_XDECREF(handler);
    Py_XDECREF(module);
    PyErr_Clear();
}

// Raises KeyboardInterrupt on the scripts' thread; the caller holds the interpreter's lock.
// Without the wake-up, a blocked script meets it only once its call returns.
void WakeScripts() {
    g_wake_pending = g_wake_installed;
    const bool sent = g_wake_installed ? pthread_kill(g_script_pthread, WakeSignal()) == 0
                                       : PyThreadState_SetAsyncExc(g_script_thread, PyExc_KeyboardInterrupt) > 0;
    if (!sent) {
        g_wake_pending = false;
        return;
    }
    ++g_interrupts_set;
    g_quit_found = 0;
}
}  // namespace

namespace {
void Interrupt(int (*still_wanted)()) {
    if (g_start_state.load() == StartState::ended)
        return;
    // A signal during start-up, before the interpreter is up: no frame loop will take the quit
    // either, so the start script is ended at its first line.
    if (!g_script_thread.load() || !Py_IsInitialized()) {
        NoteBeforeStart();
        return;
    }
    // The lock comes free at the script's next instruction, or at once when it is blocked. Under
    // it the start script's state cannot change: it begins and ends holding the lock.
    PyGILState_STATE state = PyGILState_Ensure();
    if (!still_wanted || still_wanted()) {
        if (g_start_state.load() == StartState::running)
            WakeScripts();
        else if (g_start_state.load() == StartState::before)
            NoteBeforeStart();
    }
    PyGILState_Release(state);
}
}  // namespace

// Only atomics: it runs in a signal handler. The launcher's watcher gives a frame loop time to
// take the quit message before it calls InterruptScripts, and during start-up no loop will; by
// then the start script may be well under way, so the arrival is noted as it happens.
extern "C" void InterruptArrived() {
    if (g_start_state.load() == StartState::before)
        NoteBeforeStart();
}

extern "C" void InterruptScripts(int (*still_wanted)()) {
    if (g_arrival.load() == kRaisedAtStart)
        return;  // the start script's first line took it
    Interrupt(still_wanted);
}

extern "C" void InterruptScriptsAfterQuit(int after_ms) {
    const long long found = g_quit_found.load();
    if (!found || NowMs() - found < after_ms)
        return;
    Interrupt([] { return g_quit_found.load() != 0 ? 1 : 0; });
}

// --- the class registry --------------------------------------------------------------------------

void SetStaticPropertyDoc(PyObject* type, const char* name, const char* doc) {
    PyObject* dict = reinterpret_cast<PyTypeObject*>(type)->tp_dict;
    PyObject* old = PyDict_GetItemString(dict, name);  // borrowed
    if (!old)
        return;
    PyObject* fget = PyObject_GetAttrString(old, "fget");
    PyObject* fset = PyObject_GetAttrString(old, "fset");
    PyObject* fresh = fget && fset ? PyObject_CallFunction(reinterpret_cast<PyObject*>(Py_TYPE(old)), "OOOs",
                                                           fget, fset, Py_None, doc)
                                   : nullptr;
    // Set in the type's own dictionary: assigning through the class would call the setter.
    if (fresh && PyDict_SetItemString(dict, name, fresh) == 0)
        PyType_Modified(reinterpret_cast<PyTypeObject*>(type));
    Py_XDECREF(fresh);
    Py_XDECREF(fget);
    Py_XDECREF(fset);
    PyErr_Clear();
}

namespace {
const char* registering_family = nullptr;
}  // namespace

void RegisterScriptClass(const char* source, PyObject* type, int kind) {
    Classes().push_back({source, type, kind, registering_family ? registering_family : ""});
}

namespace client {

const std::list<ScriptClassRecord>& GetScriptClasses() { return Classes(); }

void SetRegisteringFamily(const char* source) { registering_family = source; }

// --- interrupts in handlers ----------------------------------------------------------------------

namespace {
// A frame loop now running: the frame of the script that called it, and whether a
// KeyboardInterrupt ended a handler it called. Innermost last; only the thread that runs the
// scripts runs a scene.
struct FrameLoop {
    PyFrameObject* caller;
    bool interrupted;
};

std::vector<FrameLoop>& FrameLoops() {
    static std::vector<FrameLoop> loops;
    return loops;
}

// Ctrl+C raises KeyboardInterrupt in a script stuck in a loop of its own. Caught where the
// engine calls a script back (a handler, a callback) and logged there, it would end that call
// only: when a script's own loop made the call (start.py firing an event over and over, a
// handler calling Click), the loop would go on for ever and the first Ctrl+C would do nothing.
// So the error is raised again in that script, at its next instruction. Where a frame loop
// made the call, the run ends anyway (its quit was asked first), and the error is logged there,
// as it is where no script is below.
bool HandOnInterrupt() {
    if (!PyErr_ExceptionMatches(PyExc_KeyboardInterrupt))
        return false;
    PyFrameObject* caller = PyEval_GetFrame();  // borrowed
    auto& loops = FrameLoops();
    if (!caller)
        return false;
    if (!loops.empty() && loops.back().caller == caller) {
        loops.back().interrupted = true;
        return false;
    }
    PyErr_Clear();
    PyThreadState_SetAsyncExc(PyThreadState_Get()->thread_id, PyExc_KeyboardInterrupt);
    return true;
}
}  // namespace

bool ClearScriptError() {
    if (PyErr_Occurred() && !PyErr_ExceptionMatches(PyExc_Exception))
        return false;
    PyErr_Clear();
    return true;
}

void NoteQuitFound() {
    long long none = 0;
    g_quit_found.compare_exchange_strong(none, NowMs());
}

StartScriptRun::StartScriptRun() {
    g_start_state = StartState::running;
    int before = kBeforeStart;
    if (g_arrival.compare_exchange_strong(before, kRaisedAtStart))
        WakeScripts();
}

StartScriptRun::~StartScriptRun() { g_start_state = StartState::ended; }

FrameLoopMark::FrameLoopMark() : marked(Py_IsInitialized() && PyGILState_Check()) {
    if (marked)
        FrameLoops().push_back({PyEval_GetFrame(), false});
}

// A run nested in a handler of another (a Click handler running a scene) that an interrupt
// ended returns to that handler, which may loop on for ever calling the engine: the interrupt
// is raised again there, so it reaches the outer run as well.
FrameLoopMark::~FrameLoopMark() {
    if (!marked)
        return;
    const bool interrupted = FrameLoops().back().interrupted;
    FrameLoops().pop_back();
    if (interrupted && !FrameLoops().empty())
        PyThreadState_SetAsyncExc(PyThreadState_Get()->thread_id, PyExc_KeyboardInterrupt);
}

// --- printing an error ---------------------------------------------------------------------------

namespace {
// The calls a printing needs left to it: the printer's own nesting, its writes to sys.stderr and
// its reading of the source lines. A nested printing that has fewer is told plainly instead, or
// the printer would fail half-way and dump the error on the process's own stream.
constexpr int kPrintingCalls = 50;
// What a plain line shows of an error's text.
constexpr Py_ssize_t kPlainText = 200;

// Rooms the thread holds now: only the first gives room.
thread_local int rooms_held = 0;

// An error's kind as the printer names it (module.name), read from the type alone.
std::string KindName(PyObject* type) {
    if (!type || !PyType_Check(type))
        return "an error";
    auto* kind = reinterpret_cast<PyTypeObject*>(type);
    if (!(kind->tp_flags & Py_TPFLAGS_HEAPTYPE))
        return kind->tp_name;
    std::string name;
    PyObject* module = PyDict_GetItemString(kind->tp_dict, "__module__");  // borrowed
    const char* module_name = module && PyUnicode_Check(module) ? PyUnicode_AsUTF8(module) : nullptr;
    if (module_name && std::strcmp(module_name, "builtins") != 0 && std::strcmp(module_name, "__main__") != 0)
        name = std::string(module_name) + ".";
    PyObject* qualname = reinterpret_cast<PyHeapTypeObject*>(kind)->ht_qualname;
    const char* text = qualname && PyUnicode_Check(qualname) ? PyUnicode_AsUTF8(qualname) : nullptr;
    PyErr_Clear();
    return name + (text ? text : kind->tp_name);
}

// An error's text where reading it runs no Python: the one str an exception of a kind without a
// __str__ of its own holds, cut to kPlainText characters; "" otherwise.
std::string PlainText(PyObject* value) {
    if (!value || !PyExceptionInstance_Check(value) ||
        Py_TYPE(value)->tp_str != reinterpret_cast<PyTypeObject*>(PyExc_BaseException)->tp_str)
        return "";
    PyObject* args = reinterpret_cast<PyBaseExceptionObject*>(value)->args;
    if (!args || !PyTuple_Check(args) || PyTuple_GET_SIZE(args) != 1 || !PyUnicode_CheckExact(PyTuple_GET_ITEM(args, 0)))
        return "";
    PyObject* text = PyTuple_GET_ITEM(args, 0);
    const bool cut = PyUnicode_GET_LENGTH(text) > kPlainText;
    PyObject* shown = PyUnicode_Substring(text, 0, kPlainText);
    PyObject* bytes = shown ? PyUnicode_AsEncodedString(shown, "utf-8", "backslashreplace") : nullptr;
    std::string result = bytes ? std::string(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)))
                               : std::string();
    Py_XDECREF(bytes);
    Py_XDECREF(shown);
    PyErr_Clear();
    return cut ? result + "..." : result;
}

// The pending error in one line of the log, made without running Python, and cleared.
void TellPlainly() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    std::string line = KindName(type);
    const std::string text = PlainText(value);
    if (!text.empty())
        line += ": " + text;
    line += " (raised while another error was printed, too deep to print it)";
    if (IClientFramework* framework = GetFramework())
        framework->Log(LogLevel::Error, "%s", line.c_str());
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

// The printer runs a script's Python (the error's __str__, a script's sys.excepthook or
// sys.stderr) and swallows whatever fails there, writing "<exception str() failed>": an
// interrupt that lands there would be lost, and a loop of failures printed slowly would take
// the second Ctrl+C. Watched across a printing: an interrupt set on this thread meanwhile that
// is neither still to come nor raised afterwards was swallowed.
class PrintingWatch {
public:
    PrintingWatch() : thread(PyThreadState_Get()), set(g_interrupts_set.load()) {}

    bool Swallowed() const {
        return g_interrupts_set.load() != set && thread->thread_id == g_script_thread.load() && !thread->async_exc &&
               !g_wake_pending && !PyErr_Occurred();
    }

private:
    PyThreadState* thread;
    unsigned long long set;
};
}  // namespace

void PrintScriptError() {
    if (!PyErr_Occurred() || HandOnInterrupt())
        return;
    // The error may be caught where it was raised, at the interpreter's recursion limit (a
    // handler or a comparison that reaches its own event again): the printing gets room above
    // the limit, or writing to sys.stderr would overflow too and the interpreter would give up,
    // dumping only the error's repr on the process's own stream, and nothing reaches the log.
    RecursionRoom room;
    // Printing runs the error's __str__, which may fire the event whose handler raised it, and
    // so on: each printing nests in the one before, in the one room. A SystemExit is left to
    // the printer, which ends the process.
    if (room.Nested() && room.Left() < kPrintingCalls && !PyErr_ExceptionMatches(PyExc_SystemExit)) {
        TellPlainly();
        return;
    }
    const PrintingWatch watch;
    PyErr_Print();
    // The interrupt goes on as if it had ended the call whose error was printed.
    if (watch.Swallowed()) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        if (!HandOnInterrupt())
            PyErr_Print();
    }
}

// The interpreter counts a thread's calls down from its limit; changing the limit keeps the
// depth reached (it moves what remains by as much), so the room given here is taken back
// whole whatever limit a script sets meanwhile.
RecursionRoom::RecursionRoom() : thread(PyThreadState_Get()), nested(rooms_held++ > 0) {
    if (!nested)
        thread->recursion_remaining += kRoom;
}

RecursionRoom::~RecursionRoom() {
    if (--rooms_held == 0)
        thread->recursion_remaining -= kRoom;
}

int RecursionRoom::Left() const { return thread->recursion_remaining; }

void FlushScriptOutput() {
    if (!Py_IsInitialized())
        return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    for (const char* name : {"stdout", "stderr"}) {
        PyObject* stream = PySys_GetObject(name);  // borrowed
        if (!stream || stream == Py_None)
            continue;
        if (PyObject* result = PyObject_CallMethod(stream, "flush", nullptr))
            Py_DECREF(result);
        else
            PyErr_Clear();
    }
    PyErr_Restore(type, value, traceback);
}

// --- file paths ----------------------------------------------------------------------------------

PyObject* FilePathText(const std::string& bytes) {
    return PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
}

namespace {
// Scripts run in UTF-8 mode, where the file system's encoding is UTF-8 with surrogate escapes:
// named here rather than asked of the interpreter, so an interpreter a test starts otherwise
// converts alike.
struct FilePathConversions {
    static PyObject* convert(const FilePath& path) { return FilePathText(path.bytes); }
    static const PyTypeObject* get_pytype() { return &PyUnicode_Type; }

    static void* Convertible(PyObject* object) {
        return PyUnicode_Check(object) || PyBytes_Check(object) ? object : nullptr;
    }
    static void Construct(PyObject* object, boost::python::converter::rvalue_from_python_stage1_data* data) {
        PyObject* bytes = PyUnicode_Check(object) ? PyUnicode_AsEncodedString(object, "utf-8", "surrogateescape")
                                                  : (Py_INCREF(object), object);
        if (!bytes)
            boost::python::throw_error_already_set();
        void* storage =
            reinterpret_cast<boost::python::converter::rvalue_from_python_storage<FilePath>*>(data)->storage.bytes;
        new (storage) FilePath{std::string(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)))};
        Py_DECREF(bytes);
        data->convertible = storage;
    }
};
}  // namespace

void RegisterFilePaths() {
    namespace bp = boost::python;
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    bp::to_python_converter<FilePath, FilePathConversions, true>();
    bp::converter::registry::push_back(&FilePathConversions::Convertible, &FilePathConversions::Construct,
                                       bp::type_id<FilePath>(), &FilePathConversions::get_pytype);
}

// --- start-up ------------------------------------------------------------------------------------

void StartScriptSystem() {
    std::puts("Script threads initialized");
    std::fflush(stdout);
    // The interpreter is never finalised: a later client of the same process reuses it.
    if (Py_IsInitialized()) {
        std::puts("Script system initialized");
        std::fflush(stdout);
        return;
    }
    if (PyImport_AppendInittab("core", &PyInit_core) == -1)
        throw std::runtime_error("Failed to add 'core' to the interpreter's builtin modules");

    // Python's UTF-8 mode: open() without an encoding, the preferred encoding and the file
    // names are UTF-8, as on this platform, though the process keeps the C locale (numbers are
    // parsed in it everywhere) and would otherwise give scripts ASCII.
    PyPreConfig preconfig;
    PyPreConfig_InitIsolatedConfig(&preconfig);
    preconfig.utf8_mode = 1;
    Check(Py_PreInitialize(&preconfig));

    // Isolated: no site, the environment's Python settings ignored, the signals left to the
    // launcher, and no warnings while the default paths are worked out (the old frozen flag).
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.site_import = 0;
    config.install_signal_handlers = 0;
    config.parse_argv = 0;
    config.pathconfig_warnings = 0;
    try {
        Check(PyConfig_SetString(&config, &config.program_name, L"engine"));
        Check(Py_InitializeFromConfig(&config));
    } catch (...) {
        PyConfig_Clear(&config);
        throw;
    }
    PyConfig_Clear(&config);
    g_script_thread = PyThread_get_thread_ident();
    g_script_pthread = pthread_self();
    InstallWakeUp();
    std::puts("Script system initialized");
    std::fflush(stdout);
}

}  // namespace client
