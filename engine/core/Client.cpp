#include "core/Client.h"
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include "IBucket.h"
#include "IFileSystem.h"
#include "IFramework.h"
#include "ILocalization.h"
#include "IRenderer.h"
#include "IRendererObjectManager.h"
#include "ITimer.h"
#include "IWindow.h"
#include "LogLevel.h"
#include "Utf16.h"
#include "core/Bucket.h"
#include "core/Localization.h"
#include "core/ScriptSystem.h"
#include "core/System.h"
#include "foundation/framework.h"
#include "foundation/regularfile.h"
#include "render/RendererObjectManager.h"
#include "foundation/math/Random.h"

namespace client {

namespace {
const char* const kBuildDate = "Nov 16 2014";

// language.txt names a language ("de", "pt-BR"): a file longer than this is no such name.
constexpr std::size_t kLanguageFileLimit = 64;

// Whole-string equality, each character upper-cased: "-Phone" matches, "-phone2" does not.
bool SameSwitch(const char* argument, const char* name) {
    for (; *argument && *name; ++argument, ++name)
        if (std::toupper(static_cast<unsigned char>(*argument)) !=
            std::toupper(static_cast<unsigned char>(*name)))
            return false;
    return *argument == *name;
}

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
}  // namespace

ProcessValues& Process() {
    static ProcessValues values;
    return values;
}

Client::Client(int argc, char** argv, const std::string& game_folder, IRenderer* renderer)
    : renderer(renderer) {
    ReadSwitches(argc, argv);
    Process().game_folder = game_folder;
    ReadLanguage();
    CreateServices();
    AddSearchFolders();
    if (ITimer* timer = GetFramework()->GetTimer().get())
        SeedRandom(timer->msec());
    StartInterpreter(argc, argv);
    GetFramework()->Log(LogLevel::Information, "Client initialized");
    Process().renderer = renderer;
}

void Client::ReadSwitches(int argc, char** argv) {
    ProcessValues& process = Process();
    for (int i = 0; argv && i < argc && argv[i]; ++i) {
        if (SameSwitch(argv[i], "-developer"))
            process.developer = true;
        else if (SameSwitch(argv[i], "-nocompile"))
            process.nocompile = true;
        else if (SameSwitch(argv[i], "-phone"))
            process.phone = true;
    }
}

// Read from the current folder, not through the file system. Blanks and line breaks around
// the name are dropped so that an editor's trailing newline does not name another folder, and
// so is the UTF-8 byte-order mark an editor may write before it; a file saved as UTF-16 is read
// as its UTF-8, or the name would hold a zero byte in every letter. Only a small regular file is
// read: a pipe by that name would hold the start for ever and /dev/zero would fill the memory.
// A missing or empty file means English without a word; one that is there but cannot be taken
// says why.
void Client::ReadLanguage() {
    std::string language = "en";
    std::string text;
    const bool read = shared::ReadSmallFile("language.txt", kLanguageFileLimit, text);
    const int error = read ? 0 : errno;
    if (read) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        if (const utf16::Order order = utf16::MarkOf(bytes, text.size()); order != utf16::Order::None) {
            std::string decoded;
            utf16::AppendUtf8(bytes, text.size(), order, decoded);
            text.swap(decoded);
        } else if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            text.erase(0, 3);
        }
        language = Trimmed(text);
        if (language.empty())
            language = "en";
    } else if (error == ENXIO || error == EISDIR) {
        GetFramework()->Log(LogLevel::Warning,
                            "language.txt is not a file (a folder, a device or a pipe); the language is en");
    } else if (error == EFBIG) {
        GetFramework()->Log(LogLevel::Warning,
                            "language.txt holds more than %zu bytes, more than a language's name; "
                            "the language is en",
                            kLanguageFileLimit);
    } else if (error != ENOENT) {
        GetFramework()->Log(LogLevel::Warning, "language.txt cannot be read (%s); the language is en",
                            std::strerror(error));
    }
    Process().language = language;
}

void Client::CreateServices() {
    IClientFramework* framework = GetFramework();
    framework->SetBucket(std::shared_ptr<IBucket>(CreateBucket()));
    framework->SetResources(std::make_shared<Manager<IResource>>());
    framework->SetLocalization(std::shared_ptr<ILocalization>(CreateLocalization()));
    framework->SetRendererObjectManager(
        std::shared_ptr<IRendererObjectManager>(CreateRendererObjectManager()));
}

void Client::AddSearchFolders() {
    std::shared_ptr<IFileSystem> files = GetFramework()->GetFileSystem();
    if (!files)
        return;
    const ProcessValues& process = Process();
    const std::string& game = process.game_folder;
    if (process.phone)
        files->AddPath(game + "/phone");
    if (process.language != "en")
        files->AddPath(game + "/language/" + process.language);
    std::string renderer_name = "direct3d9";
    if (renderer && renderer->GetInfo())
        renderer_name = renderer->GetInfo()->name;
    files->AddPath(game + "/renderer/" + renderer_name);
    files->AddPath(game + "/language/en");
    files->AddPath(game);
}

void Client::StartInterpreter(int argc, char** argv) {
    StartScriptSystem();
    if (Process().nocompile)
        PySys_SetObject("dont_write_bytecode", Py_True);

    // sys.argv is the launcher's vector unchanged; the module path is not touched by it.
    PyObject* args = PyList_New(0);
    for (int i = 0; argv && i < argc && argv[i]; ++i) {
        PyObject* item = FilePathText(argv[i]);
        if (item) {
            PyList_Append(args, item);
            Py_DECREF(item);
        }
    }
    PyErr_Clear();
    PySys_SetObject("argv", args);
    Py_DECREF(args);

    // The scripts folder first: "start" and every game module come from there. Python 3
    // cannot run without its own standard library, so that stays behind it.
    PyObject* path = PyList_New(0);
    PyObject* scripts = FilePathText(Process().game_folder + "/scripts");
    PyList_Append(path, scripts);
    Py_XDECREF(scripts);
    if (PyObject* standard = PySys_GetObject("path")) {  // borrowed
        for (Py_ssize_t i = 0; i < PyList_Size(standard); ++i)
            PyList_Append(path, PyList_GetItem(standard, i));
    }
    PySys_SetObject("path", path);
    Py_DECREF(path);
    PyErr_Clear();
}

Client::~Client() {
    // A script error that ended "start" is reported now: through the log once core has
    // replaced sys.stderr, else on the interpreter's own stream. An exit request ends the
    // process here with its status, so the text a script wrote after its last line feed is
    // logged first: it was written before the error. The interpreter ends before the process
    // does, waiting for the script threads and running its exit functions: what they leave
    // unfinished the exit's hook logs, so the run is under way until the last line here.
    FinishScriptOutputLines();
    PrintScriptError();
    FlushScriptOutput();
    FinishScriptOutputLinesAtExit(false);
}

bool Client::Connect(const std::string& address, int) {
    GetFramework()->Log(LogLevel::Information, "Connecting to %s", address.c_str());
    return true;
}

void Client::Run() {
    // However the run ends (the start script returned, raised, or the device failed), what
    // the scripts printed is written before the launcher's last lines.
    struct FlushAtEnd {
        ~FlushAtEnd() { FlushScriptOutput(); }
    } flush;
    CheckHardware();
    // From here the process may end inside the scripts, or inside a call the frame loop makes
    // (Xlib ends it when the window's connection to the X server breaks): what the scripts left
    // unfinished is logged then as at the end. Nothing below throws, so the client is deleted,
    // and that ends it, before the framework goes.
    FinishScriptOutputLinesAtExit(true);
    PyObject* start;
    {
        const StartScriptRun running;
        start = PyImport_ImportModule("start");
    }
    Py_XDECREF(start);  // sys.modules keeps the module; an error stays pending
    IClientFramework* framework = GetFramework();
    if (std::shared_ptr<IRendererObjectManager> objects = framework->GetRendererObjectManager())
        objects->ReleaseAll(renderer);
    framework->SetScene(nullptr);
}

void Client::CheckHardware() {
    std::shared_ptr<IWindow> window = GetFramework()->GetWindow();
    if (!renderer || !renderer->Init(window.get())) {
        system::ShowErrorBox("Video device is not supported",
                             "Unfortunately your hardware is not capable of running the game.");
        throw std::runtime_error("Can't open renderer device");
    }
    if (window)
        window->Show(true);
}

bool Client::IsConnected() { return true; }

void Client::Disconnect(int) {}

void Client::RequestScreenshot() { Process().screenshot_request = true; }

const char* Client::GetBuildDate() { return kBuildDate; }

void Client::AddMessage(const std::string& text, const uint32& colour) {
    auto& messages = Process().messages;
    messages.emplace_back(colour, text);
    while (messages.size() > kMessagesKept)
        messages.pop_front();
}

void SeedRandom(unsigned seed) { math::srand(seed); }

}  // namespace client

extern "C" IClient* CreateClient(int argc, char** argv, const char* game_folder,
                                 const char* user_folder, IClientFramework* framework,
                                 IRenderer* renderer) {
    // Without a framework the engine has nothing to run on: the launcher reports the null.
    if (!framework)
        return nullptr;
    SetFramework(framework);
    client::Process().user_folder = user_folder ? user_folder : "";
    return new client::Client(argc, argv, game_folder ? game_folder : ".", renderer);
}
