// Script access to the launcher's services and the engine's process-wide values: the class
// Lib, the thin script classes over the service interfaces, and the integer value types.
//
// Every service is fetched from the framework at the moment a script asks for it, never kept
// here: a service replaced in the framework is the one scripts see next.
#include <boost/python.hpp>
#include <boost/python/suite/indexing/vector_indexing_suite.hpp>
#include <sys/stat.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include "IBucket.h"
#include "IClientScene.h"
#include "INavigation.h"
#include "IFileSystem.h"
#include "IFramework.h"
#include "ILocalization.h"
#include "IRenderer.h"
#include "ISoundSystem.h"
#include "ITimer.h"
#include "IWindow.h"
#include "core/Client.h"
#include "core/ScriptEnums.h"
#include "core/ScriptErrors.h"
#include "core/ScriptSystem.h"
#include "core/System.h"
#include "foundation/framework.h"
#include "foundation/math/Scalar.h"
#include "foundation/math/c_convert.h"

namespace bp = boost::python;

namespace {

// Each integer value type reads its text form with every field cleared first, so the fields
// a short text does not supply stay 0.
point_t PointFromText(const std::string& text) {
    // sscanf stops at the first text that does not match, and its count is not checked, so a
    // partial text is taken as far as it goes. '7' gives Point(7, 0), '3;4' gives Point(3, 0)
    // because ';' is not the comma, and 'abc' gives Point(0, 0). %d skips leading blanks, so '3,
    // 4' reads as (3, 4), but '3 ,4' stops before the comma.
    point_t p{0, 0};
    std::sscanf(text.c_str(), "%d,%d", &p.x, &p.y);
    return p;
}
dim_t SizeFromText(const std::string& text) {
    // Read the same way as the point: '640' gives Size(640, 0), and a negative number such as
    // '-5,10' is kept as it is, since nothing checks that a size is positive.
    dim_t d{0, 0};
    std::sscanf(text.c_str(), "%d,%d", &d.width, &d.height);
    return d;
}
range_t RangeFromText(const std::string& text) {
    // The two fields are not put in order: '9,2' gives min 9 and max 2, left as read.
    range_t r{0, 0};
    std::sscanf(text.c_str(), "%d,%d", &r.min, &r.max);
    return r;
}
rect_t RectangleFromText(const std::string& text) {
    // Four fields are read left to right until one fails: '1,2,3' gives Rectangle(1, 2, 3, 0) and
    // '1,2' gives (1, 2, 0, 0).
    rect_t r{0, 0, 0, 0};
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

// Adapts a text reader to the factory form bp::make_constructor needs. It takes the constructor's
// argument and returns the new value in the shared pointer that is the class's holder type, one
// instance per value type and reader.
template <class T, T (*Read)(const std::string&)>
std::shared_ptr<T> FromText(const std::string& text) {
    return std::make_shared<T>(Read(text));
}
template <class T>
std::shared_ptr<T> FromPair(int a, int b) {
    return std::make_shared<T>(T{a, b});
}
// The rectangle has four fields, so it gets its own factory instead of FromPair. The third and
// fourth arguments are the right and bottom edges, not a width and height.
std::shared_ptr<rect_t> RectangleFromInts(int left, int top, int right, int bottom) {
    return std::make_shared<rect_t>(rect_t{left, top, right, bottom});
}

// A rectangle's size keeps its corner; its location moves it whole. Edges and sizes are any
// ints a script gives: the sums are taken in 64 bits and stop at the ends of the int range.
int EdgeFrom(int from, std::int64_t by) { return math::SaturatedInt(static_cast<double>(from + by)); }
// The width is right minus left and the height bottom minus top, with the subtrahend negated in 64
// bits so that left = INT_MIN cannot overflow. Left -2147483648 with right 2147483647 gives
// 4294967295, which stops at 2147483647. An edge before its partner gives a negative size: left
// 10, right 4 is width -6.
dim_t GetRectSize(const rect_t& r) { return {EdgeFrom(r.right, -std::int64_t{r.left}), EdgeFrom(r.bottom, -std::int64_t{r.top})}; }
void SetRectSize(rect_t& r, const dim_t& d) {
    // Only right and bottom move. Left 10 and top 20 with Size(5, 8) give right 15 and bottom 28.
    // A negative width puts the right edge left of the left one.
    r.right = EdgeFrom(r.left, d.width);
    r.bottom = EdgeFrom(r.top, d.height);
}
point_t GetRectLocation(const rect_t& r) { return {r.left, r.top}; }
void SetRectLocation(rect_t& r, const point_t& p) {
    // The size must be read before left and top change; read afterwards, it would be measured from
    // the new corner. Rectangle(0, 0, 10, 20) moved to Point(5, 5) becomes (5, 5, 15, 25). Near
    // the end of the int range the right or bottom edge stops at the limit, so a later size can
    // read smaller than the one kept here.
    const dim_t old = GetRectSize(r);
    r.left = p.x;
    r.top = p.y;
    SetRectSize(r, old);
}

std::string PointRepr(const point_t& p) {
    return "Point(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}
std::string SizeRepr(const dim_t& d) {
    return "Size(" + std::to_string(d.width) + ", " + std::to_string(d.height) + ")";
}
std::string RangeRepr(const range_t& r) {
    return "Range(" + std::to_string(r.min) + ", " + std::to_string(r.max) + ")";
}
std::string RectangleRepr(const rect_t& r) {
    return "Rectangle(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

template <class T>
bool OtherValue(const T& a, const T& b) { return !math::SameBits(a, b); }

// The value classes are held by shared pointer only so that the text and int constructors
// can be factories; scripts still receive copies from every getter.
template <class T>
bp::class_<T, std::shared_ptr<T>> ValueClass(const char* name, const char* doc) {
    bp::class_<T, std::shared_ptr<T>> c(name, doc, bp::init<>());
    c.def("__eq__", &math::SameBits<T>).def("__ne__", &OtherValue<T>);
    return c;
}

// Every value type follows the same steps. Its class is defined with constructors, fields and
// repr, then registered with the script system under c_lib. Last, a converter is registered that
// lets a text stand for the type wherever a binding takes one.
void ExportValueTypes() {
    auto point = ValueClass<point_t>(
        "Point", "A point of whole numbers, in pixels: Point(x, y), Point('x,y') or Point(); a tuple or a text 'x,y' will do wherever one is taken.");
    // Boost.Python chooses among the __init__ overloads by argument count and conversion. Point(3,
    // 4) reaches FromPair and Point('3,4') the text reader, while a single argument that is no str
    // matches neither and raises.
    point.def("__init__", bp::make_constructor(&FromPair<point_t>), "Point(x, y).")
        .def("__init__", bp::make_constructor(&FromText<point_t, &PointFromText>), "Point('x,y'): read like sscanf's %d,%d; what is missing is 0.")
        .def_readwrite("x", &point_t::x, "The x, in pixels.")
        .def_readwrite("y", &point_t::y, "The y, in pixels.")
        .def("__repr__", &PointRepr);
    RegisterScriptClass("c_lib", point.ptr(), client::CoreClass);
    script_convert::RegisterPointFromText();  // "x,y" wherever a binding takes one

    auto size = ValueClass<dim_t>(
        "Size", "A size of whole numbers, in pixels: Size(width, height), Size('w,h') or Size().");
    size.def("__init__", bp::make_constructor(&FromPair<dim_t>), "Size(width, height).")
        .def("__init__", bp::make_constructor(&FromText<dim_t, &SizeFromText>), "Size('w,h'): what is missing is 0.")
        .def_readwrite("width", &dim_t::width, "The width, in pixels.")
        .def_readwrite("height", &dim_t::height, "The height, in pixels.")
        .def("__repr__", &SizeRepr);
    RegisterScriptClass("c_lib", size.ptr(), client::CoreClass);
    script_convert::RegisterSizeFromText();

    auto range = ValueClass<range_t>("Range", "A range of whole numbers: Range(min, max), Range('min,max') or Range().");
    range.def("__init__", bp::make_constructor(&FromPair<range_t>), "Range(min, max).")
        .def("__init__", bp::make_constructor(&FromText<range_t, &RangeFromText>), "Range('min,max'): what is missing is 0.")
        .def_readwrite("min", &range_t::min, "The least value.")
        .def_readwrite("max", &range_t::max, "The greatest value.")
        .def("__repr__", &RangeRepr);
    RegisterScriptClass("c_lib", range.ptr(), client::CoreClass);
    script_convert::RegisterRangeFromText();

    auto rectangle = ValueClass<rect_t>(
        "Rectangle", "A rectangle of whole numbers, in pixels: Rectangle(left, top, right, bottom), Rectangle('l,t,r,b') or Rectangle().");
    // Rectangle alone also has derived properties: size and location are computed from its four
    // edges by the functions above rather than stored.
    rectangle.def("__init__", bp::make_constructor(&RectangleFromInts), "Rectangle(left, top, right, bottom).")
        .def("__init__", bp::make_constructor(&FromText<rect_t, &RectangleFromText>), "Rectangle('l,t,r,b'): what is missing is 0.")
        .def_readwrite("left", &rect_t::left, "The left edge, in pixels.")
        .def_readwrite("top", &rect_t::top, "The top edge, in pixels.")
        .def_readwrite("right", &rect_t::right, "The right edge, in pixels.")
        .def_readwrite("bottom", &rect_t::bottom, "The bottom edge, in pixels.")
        .add_property("size", &GetRectSize, &SetRectSize, "Width and height (Size); setting it moves the right and bottom edges.")
        .add_property("location", &GetRectLocation, &SetRectLocation, "The top left corner (Point); setting it moves the rectangle.")
        .def("__repr__", &RectangleRepr);
    RegisterScriptClass("c_lib", rectangle.ptr(), client::CoreClass);
    script_convert::RegisterRectangleFromText();
}

// --- the resource cache --------------------------------------------------------------------------

typedef Manager<IResource> Resources;

// Wraps the cache's clear so that it binds as a method whose self is the Resources object the
// script holds.
void ClearResources(Resources& resources) { resources.clear(); }

// --- the window ----------------------------------------------------------------------------------

// The clipboard belongs to the system, not to the window object.
std::string GetClipboard(IWindow&) { return client::system::GetClipboardText(); }
// The window argument exists only so these functions bind as properties of IWindow; the text goes
// to the system whichever window object the script used.
void SetClipboard(IWindow&, const std::string& text) { client::system::SetClipboardText(text); }

// Full screen belongs to the renderer's device, not to the window object.
bool GetFullscreen(IWindow&) {
    // Without a renderer in the process, full screen reads False, and a set is dropped without an
    // error.
    IRenderer* renderer = client::Process().renderer;
    return renderer && renderer->IsFullscreen();
}
void SetFullscreen(IWindow&, bool on) {
    if (IRenderer* renderer = client::Process().renderer)
        renderer->SetFullscreen(on);
}
// Widescreen always reads False, and a set is accepted and ignored, so scripts that read or write
// it run without error.
bool GetWidescreen(IWindow&) { return false; }
void SetWidescreen(IWindow&, bool) {}

point_t GetMouse(IWindow& window) { return window.GetMouse(); }
void SetMouse(IWindow& window, const point_t& p) { window.SetMouse(p); }
IWindow::Cursor GetCursor(IWindow& window) { return window.GetCursor(); }
void SetCursor(IWindow& window, IWindow::Cursor kind) { window.SetCursor(kind); }
dim_t GetWindowSize(IWindow& window) { return window.size(); }

// --- the sound system ----------------------------------------------------------------------------

// Sounds reach scripts as the one script class Sound; the cache's sound is shared, so a
// script changing it changes it for every holder, as the cache means it to.
std::shared_ptr<ISound> LoadSound(ISoundSystem& sounds, const client::FilePath& name) {
    // The sound system returns the cached sound as const. The cast drops the const so that the
    // script class, which holds a non-const pointer, shares the same object rather than a copy.
    return std::const_pointer_cast<ISound>(sounds.LoadSound(name));
}
std::shared_ptr<ISound> LoadMusic(ISoundSystem& sounds, const client::FilePath& name) {
    return sounds.LoadMusic(name);
}
bool GetSoundEnabled(ISoundSystem& sounds) { return sounds.sound_enabled(); }
void SetSoundEnabled(ISoundSystem& sounds, bool on) { sounds.SetSoundEnabled(on); }
bool GetMusicEnabled(ISoundSystem& sounds) { return sounds.music_enabled(); }
void SetMusicEnabled(ISoundSystem& sounds, bool on) { sounds.SetMusicEnabled(on); }

// --- the file search -----------------------------------------------------------------------------

bool CheckFile(IFileSystem& files, const client::FilePath& name) { return files.CheckFile(name); }

// --- the scene -----------------------------------------------------------------------------------

std::string RunScene(IClientScene& scene) { return scene.Run(); }

// --- Lib -----------------------------------------------------------------------------------------

struct Lib {};

// A scene made by a script comes back as that script object: its pointer carries it.
std::shared_ptr<IClientScene> GetScene() { return GetFramework()->GetScene(); }
// A static property is not guarded as an object's is: a value that is no scene is refused here,
// in the words every refused set has, before the conversion could answer in C++ words.
void SetScene(bp::object scene) {
    // None is handled before extraction and empties the framework's scene slot.
    if (scene.is_none()) {
        GetFramework()->SetScene(nullptr);
        return;
    }
    // The check accepts a Scene made in C++ or by a script, or any other object that converts to
    // the scene interface.
    bp::extract<std::shared_ptr<IClientScene>> made(scene);
    // Anything else, such as an int or a Material, is refused here with a message naming the value
    // and its type, e.g. '(int)' for Lib.scene = 5.
    if (!made.check()) {
        // Bounded as every message shows a value: a script's __repr__ may make anything.
        if (PyObject* shown = client::ShownValue(scene.ptr())) {
            PyErr_Format(PyExc_TypeError, "Lib.scene cannot take %U (%s): it expects a Scene or None", shown,
                         Py_TYPE(scene.ptr())->tp_name);
            // PyErr_Format has already built the message from the shown text, so that reference
            // can be released before raising.
            Py_DECREF(shown);
        }
        // Raises the pending Python error as a C++ exception, which Boost.Python turns back into
        // that error at the script boundary. The framework's scene is left as it was.
        bp::throw_error_already_set();
    }
    GetFramework()->SetScene(made());
}
// Like every getter below, this asks the framework on each read and returns a fresh wrapper over
// the shared pointer; the framework keeps ownership.
std::shared_ptr<Resources> GetManager() { return GetFramework()->GetResources(); }
std::shared_ptr<IWindow> GetWindow() { return GetFramework()->GetWindow(); }
std::shared_ptr<IBucket> GetVars() { return GetFramework()->GetBucket(); }
std::shared_ptr<ISoundSystem> GetSound() { return GetFramework()->GetSoundSystem(); }
std::shared_ptr<IFileSystem> GetFiles() { return GetFramework()->GetFileSystem(); }
std::shared_ptr<ITimer> GetTimer() { return GetFramework()->GetTimer(); }
std::shared_ptr<ILocalization> GetTexts() { return GetFramework()->GetLocalization(); }
// Paths reach scripts as sys.path holds them: a folder's name need not be UTF-8.
client::FilePath GetAppData() { return {client::Process().user_folder}; }

// The current folder is asked of the system in full, whatever its length. An absolute game
// folder is a folder of its own here: put after the current folder it would name none.
client::FilePath GetGamePath() {
    const std::string& game = client::Process().game_folder;
    // '/abs/path' is returned unchanged, while a relative 'game' goes on to be joined to the
    // current folder.
    if (!game.empty() && game[0] == '/')
        return {game};
    // With the error-code form, a failure to read the current folder throws nothing: current_path
    // returns an empty path, and the result is then '/' followed by the game folder.
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    // An empty game folder gives the current folder with a trailing slash, e.g. '/cwd/'.
    return {current + "/" + game};
}

// A NUL would end the name where the system reads it, making another folder than the one named.
int CreatePath(const client::FilePath& path) {
    if (path.bytes.find('\0') != std::string::npos)
        return -1;
    // mkdir makes one level only, and the mode is reduced by the process's umask. An existing
    // folder or a missing parent gives -1, as any other failure does, and errno is not passed on.
    return ::mkdir(path.bytes.c_str(), 0777) == 0 ? 0 : -1;
}

// Gives up one reference the script holds elsewhere (the call's own reference is its own).
void DecRef(bp::object object) { Py_DECREF(object.ptr()); }

bool GetPhone() { return client::Process().phone; }

}  // namespace

// The value types go first, then the list type and each service interface in turn. Lib comes last,
// and its static properties hand out objects of the classes registered before it.
void export_Lib() {
    ExportValueTypes();

    // A plain std::vector of strings exposed through the indexing suite, which supplies len,
    // indexing, slicing, iteration, append and extend.
    bp::class_<std::vector<std::string>> strings("StringList", "A list of texts as the engine keeps one: indexing, len, append and iteration as a list. No call of core takes or gives one; a script may make one (StringList(), then append texts) and use it as a list of str.");
    strings.def(bp::vector_indexing_suite<std::vector<std::string>>());
    // The suite's methods come without docstrings; a binding-layer function takes one later.
    bp::object(strings.attr("append")).attr("__doc__") = "append(text): adds a text at the end.";
    bp::object(strings.attr("extend")).attr("__doc__") = "extend(texts): adds the texts of a sequence at the end.";
    RegisterScriptClass("c_lib", strings.ptr(), client::CoreClass);

    // There is no no_init here, so scripts can construct an empty Resources. The shared pointer
    // holder lets Lib.manager hand out the framework's cache itself, and noncopyable forbids a
    // by-value conversion.
    bp::class_<Resources, std::shared_ptr<Resources>, boost::noncopyable> resources(
        "Resources", "The cache of loaded things (materials, sprite files, sounds) shared by name: Lib.manager. Resources() makes an empty one of the script's own that no loader uses, so its Clear changes nothing; each read of Lib.manager wraps the one cache anew (Lib.manager is Lib.manager is False).");
    resources.def("Clear", &ClearResources, "Forgets every cached thing: the next use of a material, sprite file or sound name makes it anew. A texture file is read again only once nothing holds its old texture and a frame has passed since (textures are let go between frames): a Material made in the same frame as the Clear, or while a widget or entity still shows the old one, has the old picture, and the cache then holds it again until the next Clear.");
    RegisterScriptClass("c_lib", resources.ptr(), client::CoreClass);

    // no_init means scripts cannot construct a sound system and can only receive the framework's
    // through Lib.sound. The file search, timer, window, scene and bucket interfaces below are
    // declared the same way.
    bp::class_<ISoundSystem, std::shared_ptr<ISoundSystem>, boost::noncopyable> sounds(
        "ISoundSystem", "The sound system (Lib.sound): the player's sound and music settings, and loading.", bp::no_init);
    sounds.add_property("sound_enabled", &GetSoundEnabled, &SetSoundEnabled, "Whether sounds play (the player's setting, kept in options.dat).")
        .add_property("music_enabled", &GetMusicEnabled, &SetMusicEnabled, "Whether music plays (the player's setting, kept in options.dat).")
        .def("LoadMusic", &LoadMusic, "LoadMusic(name): the music of that Ogg Vorbis file, played as music (it falls silent while the window is inactive).")
        .def("LoadSound", &LoadSound, "LoadSound(name): the sound of that file, as core.media.Sound(name). Sounds are not placed in the scene: a Sound has no position and is no entity (entity.Attach(sound) logs \"Can't create an unsupported class instance\" and attaches nothing); set its volume from the distance yourself.");
    RegisterScriptClass("c_lib", sounds.ptr(), client::CoreClass);

    bp::class_<IFileSystem, std::shared_ptr<IFileSystem>, boost::noncopyable> files(
        "IFileSystem", "The game's file search (Lib.file): loose files and packages in the search folders.", bp::no_init);
    files.def("CheckFile", &CheckFile, "CheckFile(name): whether a file of that name is found, loose or packaged (False for a folder). Nothing lists files or matches patterns: a game names the files it reads (a list of levels in a file of its own, say); os.listdir(Lib.path_game) sees loose files only.");
    RegisterScriptClass("c_lib", files.ptr(), client::CoreClass);

    bp::class_<ITimer, std::shared_ptr<ITimer>, boost::noncopyable> timer(
        "ITimer", "The frame clock (Lib.timer).", bp::no_init);
    // Both properties bind the timer's member functions directly, with no setter, so both are
    // read-only.
    timer.add_property("msec", &ITimer::msec, "The machine's millisecond tick count: milliseconds since the machine started (its uptime, neither the run's age nor the time of day), unsigned 32-bit, wrapping after about 49.7 days; take the difference of two readings (read-only).").add_property("fps", &ITimer::fps, "1000 over the mean of the last 64 frames' whole milliseconds, that mean a whole number (their sum // 64), so 1000.0, 500.0, 333.33...: inf while those 64 frames add up to under 64 ms, as in the first frames of each scene, since the frame clock starts afresh; test math.isfinite(fps) before int(fps) (read-only).");
    RegisterScriptClass("c_lib", timer.ptr(), client::CoreClass);

    {
        // The braces bound the scope. While inside lives, new classes and enums are placed in
        // IWindow, so Cursor becomes IWindow.Cursor; when it ends, later classes go to the module
        // again.
        bp::class_<IWindow, std::shared_ptr<IWindow>, boost::noncopyable> window(
            "IWindow", "The game's window (Lib.window): pointer, cursor, clipboard and full screen.", bp::no_init);
        bp::scope inside(window);
        auto cursor = client::ScriptEnum<IWindow::Cursor>("Cursor", "The pointer's shapes; None (reached with getattr) hides it.");
        // "None" cannot be written as an attribute in Python 3: scripts reach it with getattr.
        cursor.value("None", IWindow::None)
            .value("Arrow", IWindow::Arrow)
            .value("Hand", IWindow::Hand)
            .value("Hold", IWindow::Hold)
            .value("Wait", IWindow::Wait);
        // Mouse and cursor go to the window object, while clipboard and full screen go to the
        // system and the renderer through the functions above. Size has no setter.
        window.add_property("mouse", &GetMouse, &SetMouse, "The pointer (Point, window pixels); setting it moves the pointer.")
            .add_property("cursor", &GetCursor, &SetCursor, "The pointer's shape (IWindow.Cursor). The engine sets it too: Hand when the pointer comes onto a widget or an entity that has a Click, DoubleClick, MouseDown or MouseUp handler, Arrow when it leaves one; a script that wants to keep a shape sets it again every frame.")
            .add_property("clipboard", &GetClipboard, &SetClipboard, "The system clipboard's text.")
            .add_property("fullscreen", &GetFullscreen, &SetFullscreen, "Whether the game fills the screen; setting it switches.")
            .add_property("widescreen", &GetWidescreen, &SetWidescreen, "Whether the picture is stretched to a wide screen.")
            .add_property("size", &GetWindowSize, "The window's logical size: always 1024 by 768 (Size, read-only), with -phone too, where the window itself is 640 by 768 and a scene's Desktop stays 1024 wide. The window offers no title: it is always titled Lanternmoor, and an attribute set on this object (window.title = ...) only lands on that Python object, since each Lib.window is a new one.");
        RegisterScriptClass("c_lib", window.ptr(), client::CoreClass);
    }

    bp::class_<IClientScene, std::shared_ptr<IClientScene>, boost::noncopyable> scene(
        "IScene", "What every scene answers: Run and its navigation.", bp::no_init);
    // Navigation is bound to the interface's own getter and setter, so every scene class derived
    // from it has the property.
    scene.def("Run", &RunScene, "Runs the frame loop until the scene has a result (set scene.result) and gives it; gives '' at once after a quit (window closed, Ctrl+C).")
        .add_property("navigation", &IClientScene::GetNavigation, &IClientScene::SetNavigation, "The route finder path followers use (a Grid), or None.");
    RegisterScriptClass("c_lib", scene.ptr(), client::CoreClass);

    // Declared with no methods of its own: it gives the shared pointer that Lib.vars returns a
    // registered class.
    bp::class_<IBucket, std::shared_ptr<IBucket>, boost::noncopyable> bucket(
        "IBucket", "The script variable bucket as a service (see Bucket; Lib.vars).", bp::no_init);
    RegisterScriptClass("c_lib", bucket.ptr(), client::CoreClass);

    // Lib has no members and no_init: it is never instantiated, and everything on it lives on the
    // class.
    bp::class_<Lib> lib(
        "Lib", "The engine's process-wide services and values, as class attributes: Lib.scene, Lib.sound, Lib.window and the others.", bp::no_init);
    // Only scene has a setter among the static properties. Each def below is followed by
    // staticmethod of the same name, which must come after it to turn the function just defined
    // into a static method.
    lib.add_static_property("scene", &GetScene, &SetScene)
        .add_static_property("manager", &GetManager)
        .add_static_property("window", &GetWindow)
        .add_static_property("vars", &GetVars)
        .add_static_property("sound", &GetSound)
        .add_static_property("file", &GetFiles)
        .add_static_property("timer", &GetTimer)
        .add_static_property("texts", &GetTexts)
        .add_static_property("path_appdata", &GetAppData)
        .add_static_property("path_game", &GetGamePath)
        .def("path_create", &CreatePath, "path_create(path): makes a folder; 0 when it was made, -1 when not. The path is a str as os.fsencode takes one (a name that is not UTF-8 given with surrogate escapes, as Lib.path_game has it) or bytes.")
        .staticmethod("path_create")
        .def("decref", &DecRef, "decref(object): gives up one reference to the object (for scripts that hold one too many).")
        .staticmethod("decref")
        .add_static_property("phone", &GetPhone);
    // The static properties are declared without docstrings; this table supplies them by name
    // afterwards, so each name here is one declared above.
    const std::pair<const char*, const char*> docs[] = {
        {"scene", "The scene that receives input (a Scene), or None; set it before Run."},
        {"manager", "The cache of loaded things (Resources)."},
        {"window", "The game's window (IWindow)."},
        {"vars", "The script variable bucket (Bucket): values kept across scenes."},
        {"sound", "The sound system (ISoundSystem)."},
        {"file", "The file search (IFileSystem)."},
        {"timer", "The frame clock (ITimer)."},
        {"texts", "The localised texts (core.text.Localization)."},
        {"path_appdata", "The per-user folder: options.dat and system.log live there. A str as sys.path holds a folder: bytes that are not UTF-8 come as surrogate escapes (os.fsdecode), and the str opens the same folder again."},
        {"path_game", "The game folder: the current folder, a slash and the folder -g gave ('/cwd/game'); an absolute -g as it was given ('/abs/path'). A str as sys.path holds a folder: bytes that are not UTF-8 come as surrogate escapes (os.fsdecode), and the str opens the same folder again."},
        {"phone", "Whether the game runs with -phone."},
    };
    // Each doc is set on a property that is already on the class, which is why this loop runs
    // after the chain above.
    for (const auto& entry : docs)
        SetStaticPropertyDoc(lib.ptr(), entry.first, entry.second);
    RegisterScriptClass("c_lib", lib.ptr(), client::CoreClass);
}
