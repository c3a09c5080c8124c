// The embedded interpreter and the registry of the classes the module core exports.
#pragma once
#include <Python.h>
#include <list>
#include <string>

namespace client {

// Kinds recorded for an exported class.
enum ScriptClassKind {
    NestedClass = 2,      // declared inside another class
    SubmoduleClass = 3,   // declared in a submodule of core, or an iterator class
    CoreClass = 4,        // declared directly in core
    WriterClass = 5,      // the two output writers
};

struct ScriptClassRecord {
    const char* source;   // the binding file that declared it, e.g. "c_event"
    PyObject* type;       // not referenced: the list never reads it back
    int kind;
    const char* family;   // the family the module body was registering then (its tag), or ""
};

// The module body names the family whose registration function it calls next, so each record
// also says which family made it; nullptr after the last.
void SetRegisteringFamily(const char* source);

// Starts the interpreter with core as a built-in module; throws std::runtime_error.
void StartScriptSystem();

// Every exported class, in registration order.
const std::list<ScriptClassRecord>& GetScriptClasses();

// Prints the pending Python error through sys.stderr and clears it (no-op when none), also
// where it was caught at the interpreter's recursion limit. A KeyboardInterrupt caught in a
// call that a script's own code made (not a frame loop) is raised again in that script instead.
// An error met while another is printed (its __str__ fires the event whose handler raised it)
// is printed in the room the first printing has; past it, one plain line of the log names it.
// An interrupt that lands while the error is printed (in its __str__), which the printer would
// swallow, goes on as if it had ended the call whose error was printed.
void PrintScriptError();

// Clears the pending error where the engine gets over a failure of Python it ran that may be a
// script's (a __repr__, a property's getter, a conversion) and answers true; true as well when
// none is pending. An error that is no Exception (KeyboardInterrupt, SystemExit, a script's own
// BaseException) is no failure to get over: it stays pending and the answer is false, for the
// caller to let it go on, or an interrupt landing there would be lost.
bool ClearScriptError();

// Held while a scene's frame loop runs: a KeyboardInterrupt caught in a handler the loop
// called is logged there, the run ending anyway, instead of raised again in the script that
// called Run.
class FrameLoopMark {
public:
    FrameLoopMark();
    ~FrameLoopMark();
    FrameLoopMark(const FrameLoopMark&) = delete;
    FrameLoopMark& operator=(const FrameLoopMark&) = delete;

private:
    bool marked;
};

// A frame loop found the quit message, now or before it began (Run then returns "" at once).
// A game still running some time after, with no interrupt since, is running on past its end (a
// loop calling Run again): the launcher's watcher interrupts it then.
void NoteQuitFound();

// Held while the start script runs: the launcher's interrupts reach the scripts only then,
// never the Python the client's end runs. One that came during start-up is raised at the start
// script's first line. Made holding the interpreter's lock.
class StartScriptRun {
public:
    StartScriptRun();
    ~StartScriptRun();
    StartScriptRun(const StartScriptRun&) = delete;
    StartScriptRun& operator=(const StartScriptRun&) = delete;
};

// Room above the recursion limit for the calling thread while it lives: an error caught at the
// limit is printed, given a note or explained in it, since that work runs Python code too. One
// room a thread: a room made while the thread holds one adds nothing, so work on an error nested
// in work on another (an error printed while another is printed) meets the limit as plain
// recursion does, and the whole room is given back when the outermost ends. The limit itself is
// the script's and is left alone: another thread may read or set it meanwhile (the work runs
// Python code, which lets other threads run), and a limit set meanwhile stands.
class RecursionRoom {
public:
    RecursionRoom();
    ~RecursionRoom();
    RecursionRoom(const RecursionRoom&) = delete;
    RecursionRoom& operator=(const RecursionRoom&) = delete;

    // Whether the thread held a room already when this one was made.
    bool Nested() const { return nested; }
    // The calls the thread may still nest, its room included.
    int Left() const;

private:
    static constexpr int kRoom = 200;
    PyThreadState* thread;
    bool nested;
};

// Flushes whatever objects sys.stdout and sys.stderr are now, so text a script printed is
// written before the launcher's last lines: the interpreter's own streams hold it in their
// buffers (a pipe or a file is block-buffered) and the interpreter is never finalised. A
// pending Python error stays pending; a stream whose flush fails is left as it is.
void FlushScriptOutput();

// A path as it crosses between scripts and the file system: the bytes of the file's name. A
// script gives a str (or bytes) and gets a str, as os.fsencode and os.fsdecode make them, so a
// name that is not UTF-8 (the byte 0xFF in a folder's name) survives both ways as surrogate
// escapes, as in sys.path. A str that os.fsencode refuses raises its UnicodeEncodeError.
// Every binding that takes or gives a file's name takes and gives it as a FilePath, which hands
// its bytes on to whatever takes a name.
struct FilePath {
    std::string bytes;
    operator const std::string&() const { return bytes; }
};

// Registers FilePath's conversions; the module body calls it before any family registers.
void RegisterFilePaths();

// The bytes as a new str, as os.fsdecode gives them (null, with an error set, only when the
// interpreter cannot make one).
PyObject* FilePathText(const std::string& bytes);

// Logs the text that sys.stdout's and sys.stderr's writers still hold after their last line
// feed, each as a line of its own (core's writers log only whole lines as they are written).
void FinishScriptOutputLines();

// While the run is under way (from the start of Client::Run to the end of the client's
// destructor), an exit of the process that skips the run's end (Xlib's at a broken connection
// to the X server, Python's at a SystemExit raised in a handler) still logs what
// FinishScriptOutputLines would, from a hook of the process's exit. Outside a run the hook
// logs nothing: the framework the lines go through may be gone.
void FinishScriptOutputLinesAtExit(bool under_way);

}  // namespace client

// Gives a static property of a class its docstring: the binding layer takes none for one,
// and a static property's own docstring cannot be assigned, so it is made again with it.
void SetStaticPropertyDoc(PyObject* type, const char* name, const char* doc);

// Called by each registration function once after each class it declares.
void RegisterScriptClass(const char* source, PyObject* type, int kind);
