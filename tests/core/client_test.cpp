// The client's start-up, run and teardown, hosted on a recording framework.
#include <gtest/gtest.h>
#include <Python.h>
#include <cstdlib>
#include <stdexcept>
#include "support/ClientHost.h"
#include "IBucket.h"
#include "IRendererObjectManager.h"
#include "ILocalization.h"
#include "Resource.h"
#include "core/Client.h"
#include "foundation/math/Random.h"

namespace {

using Paths = std::vector<std::string>;

// One start-up case: the text written to language.txt, the switches, and the search folders the
// fake file system must receive, in order.
struct SearchCase {
    const char* name;
    const char* language_file;   // null: no language.txt
    std::vector<std::string> switches;
    Paths expected;
};

class SearchFolders : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchFolders, FollowTheLanguageAndThePhoneSwitch) {
    test::Host host;
    const SearchCase& c = GetParam();
    // A null language_file leaves language.txt unwritten, so only the English folder is expected.
    if (c.language_file)
        host.Write("language.txt", c.language_file);
    std::unique_ptr<IClient> client(host.Create(c.switches));
    // host.files records each search folder added, so both the set and the order are checked.
    EXPECT_EQ(host.files->paths, c.expected);
}

// Each list starts with "." and ends with the English folder and then game. -Phone, in any letter
// case, adds game/phone second. A language other than en adds its folder ahead of the renderer
// folder.
INSTANTIATE_TEST_SUITE_P(
    Client, SearchFolders,
    ::testing::Values(
        SearchCase{"English", nullptr, {}, {".", "game/renderer/direct3d9", "game/language/en", "game"}},
        SearchCase{"Phone", nullptr, {"-Phone"},
                   {".", "game/phone", "game/renderer/direct3d9", "game/language/en", "game"}},
        // the language file is trimmed: an editor's line break names no other folder
        SearchCase{"GermanPhone", "de\r\n", {"-phone"},
                   {".", "game/phone", "game/language/de", "game/renderer/direct3d9",
                    "game/language/en", "game"}},
        SearchCase{"BlankFile", " \n", {}, {".", "game/renderer/direct3d9", "game/language/en", "game"}},
        SearchCase{"EnglishFile", "en", {}, {".", "game/renderer/direct3d9", "game/language/en", "game"}},
        // a language's name is short: 64 bytes are read, a longer file names none
        SearchCase{"SixtyFourBytes", "de                                                              ", {},
                   {".", "game/language/de", "game/renderer/direct3d9", "game/language/en", "game"}},
        SearchCase{"SixtyFiveBytes", "de                                                               ", {},
                   {".", "game/renderer/direct3d9", "game/language/en", "game"}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(Client, SwitchesMatchWholeArgumentsIgnoringCase) {
    test::Host host;
    // -nocompile=1 is not the whole argument -nocompile, so it sets nothing and Python's
    // dont_write_bytecode stays False. Upper-case -DEVELOPER still counts.
    std::unique_ptr<IClient> client(host.Create({"-DEVELOPER", "-Phone", "-nocompile=1"}));
    EXPECT_TRUE(client::Process().developer);
    EXPECT_TRUE(client::Process().phone);
    EXPECT_FALSE(client::Process().nocompile);
    PyObject* flag = PySys_GetObject("dont_write_bytecode");
    EXPECT_EQ(flag, Py_False);
}

TEST(Client, StartUpFillsTheFrameworkAndTheInterpreter) {
    test::Host host;
    // -NoCompile turns dont_write_bytecode on. The second argument "." is the folder whose scripts
    // subfolder heads sys.path.
    std::unique_ptr<IClient> client(host.Create({"-NoCompile"}, "."));
    EXPECT_TRUE(host.framework.bucket);
    EXPECT_TRUE(host.framework.resources);
    EXPECT_TRUE(host.framework.localization);
    EXPECT_TRUE(host.framework.renderer_objects);
    // Lines(0) collects what the client logs as ordinary output, and start-up adds exactly one
    // line.
    EXPECT_EQ(host.Lines(0), (Paths{"Client initialized"}));
    EXPECT_EQ(client::Process().renderer, &host.renderer);
    EXPECT_EQ(client::Process().user_folder, "/user");
    EXPECT_EQ(client::Process().language, "en");
    EXPECT_EQ(PySys_GetObject("dont_write_bytecode"), Py_True);

    PyObject* path = PySys_GetObject("path");
    ASSERT_TRUE(path && PyList_Check(path));
    EXPECT_STREQ(PyUnicode_AsUTF8(PyList_GetItem(path, 0)), "./scripts");
    EXPECT_GT(PyList_Size(path), 1);  // the standard library behind it
    PyObject* argv = PySys_GetObject("argv");
    // sys.argv mirrors the command line: the program name autolock, then each switch as given,
    // letter case kept.
    ASSERT_TRUE(argv && PyList_Size(argv) == 2);
    EXPECT_STREQ(PyUnicode_AsUTF8(PyList_GetItem(argv, 0)), "autolock");
    EXPECT_STREQ(PyUnicode_AsUTF8(PyList_GetItem(argv, 1)), "-NoCompile");
}

TEST(Client, InterfaceOperations) {
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    EXPECT_TRUE(client->Connect("host", 0));
    EXPECT_TRUE(host.framework.Logged(0, "Connecting to host"));
    EXPECT_STREQ(client->GetBuildDate(), "Nov 16 2014");
    EXPECT_TRUE(client->IsConnected());

    EXPECT_FALSE(client::Process().screenshot_request);
    client->RequestScreenshot();
    client->RequestScreenshot();
    EXPECT_TRUE(client::Process().screenshot_request);  // a flag: one screenshot

    // Each message is kept as a (colour, text) pair, colour first, in arrival order.
    client->AddMessage("one", 0xFFFFFFFF);
    client->AddMessage("two", 0xFFFF0000);
    ASSERT_EQ(client::Process().messages.size(), 2u);
    EXPECT_EQ(client::Process().messages.back().first, 0xFFFF0000u);
    EXPECT_EQ(client::Process().messages.back().second, "two");
}

// The console draws its fifteen newest lines and nothing else reads the list: a game printing
// for hours keeps those, newest last, each with its own colour, and no others.
TEST(Client, MessageListKeepsTheLinesTheConsoleDraws) {
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    client::Process().messages.clear();
    // 300000 lines leave 300000 - 15 = 299985 as the first kept index. Colours run 0xFF000000 + i,
    // so each kept line's colour pins its index too.
    const int printed = 300000;
    for (int i = 0; i < printed; ++i)
        client->AddMessage("line " + std::to_string(i), 0xFF000000u + i);
    const auto& messages = client::Process().messages;
    ASSERT_EQ(messages.size(), client::kMessagesKept);
    ASSERT_EQ(client::kMessagesKept, 15u);
    int expected = printed - 15;
    for (const auto& [colour, text] : messages) {
        EXPECT_EQ(text, "line " + std::to_string(expected));
        EXPECT_EQ(colour, 0xFF000000u + expected);
        ++expected;
    }
}

// Counts every construction across the program, so the test can tell a cache hit from a new
// construction.
struct Counted : shared::Resource {
    static int made;
    explicit Counted(const std::string& name) : Resource(name) { ++made; }
};
int Counted::made = 0;

TEST(Client, ResourceCacheConstructsOncePerName) {
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    auto& cache = *host.framework.resources;
    auto a = cache.Get<Counted>("a.tga");
    // A second Get for the same name returns the same pointer without constructing. After clear,
    // the same name constructs anew, taking made to 2.
    EXPECT_EQ(cache.Get<Counted>("a.tga"), a);
    EXPECT_EQ(Counted::made, 1);
    cache.clear();
    EXPECT_NE(cache.Get<Counted>("a.tga"), nullptr);
    EXPECT_EQ(Counted::made, 2);
}

TEST(Client, NoFrameworkGivesNoClient) {
    char arg[] = "autolock";
    char* argv[] = {arg, nullptr};
    // argc 1 and a null-terminated argv, as main receives, but no framework: the call yields null
    // instead of a client.
    EXPECT_EQ(CreateClient(1, argv, ".", "", nullptr, nullptr), nullptr);
}

TEST(Client, RunShowsTheWindowImportsStartAndDropsTheScene) {
    test::Host host;
    // print joins its arguments with a space, so 'a%sb' appears literally. The two stderr writes
    // join into one line, xy. The embedded newline splits one print into two lines, and print()
    // logs an empty line.
    host.Write("game/scripts/start.py",
               "import sys, core\n"
               "print('a%sb', sys.argv[0])\n"
               "sys.stderr.write('x')\n"
               "sys.stderr.write('y\\n')\n"
               "print('one\\ntwo')\n"
               "print()\n"
               "print('flushed', flush=True)\n");
    std::unique_ptr<IClient> client(host.Create());
    client->Run();
    // Run hands the renderer the host's window and shows it exactly once.
    EXPECT_EQ(host.renderer.init_window, host.window.get());
    EXPECT_EQ(host.window->shown, 1);
    EXPECT_EQ(host.Lines(0), (Paths{"Client initialized", "a%sb autolock", "one", "two", "", "flushed"}));
    EXPECT_EQ(host.Lines(2), (Paths{"xy"}));
    // Once Run returns, the framework holds no scene.
    EXPECT_FALSE(host.framework.scene);
    client.reset();
    EXPECT_EQ(host.Lines(2), (Paths{"xy"}));  // nothing was pending
}

TEST(Client, ScriptErrorReachesTheLogWhenTheClientIsDeleted) {
    test::Host host;
    // undefined_name raises NameError inside start. Nothing reaches the error lines during Run,
    // and at deletion the whole traceback arrives, from its header to the final error line.
    host.Write("game/scripts/start.py", "import core\nundefined_name\n");
    std::unique_ptr<IClient> client(host.Create());
    client->Run();
    EXPECT_TRUE(host.Lines(2).empty());
    client.reset();
    const Paths errors = host.Lines(2);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "Traceback (most recent call last):");
    EXPECT_EQ(errors.back(), "NameError: name 'undefined_name' is not defined");
}

TEST(Client, WithoutStartTheErrorGoesToTheInterpretersOwnStream) {
    test::Host host;
    std::unique_ptr<IClient> client(host.Create());
    client->Run();
    ::testing::internal::CaptureStderr();
    client.reset();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("No module named 'start'"), std::string::npos) << err;
    EXPECT_TRUE(host.Lines(2).empty());
}

TEST(Client, ExitRequestEndsTheProcessWithItsStatus) {
    // sys.exit(7) ends the whole process with status 7 from inside Run, so the later exit(0) is
    // never reached. EXPECT_EXIT runs the block in a child process.
    EXPECT_EXIT(
        {
            test::Host host;
            host.Write("game/scripts/start.py", "import core, sys\nsys.exit(7)\n");
            IClient* client = host.Create();
            client->Run();
            delete client;
            std::exit(0);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(Client, FailedDeviceThrowsAfterTheMessageBox) {
    unsetenv("DISPLAY");  // the message box must not wait for a click
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    test::Host host;
    // With init_result false the renderer fails to initialise. Run then throws std::runtime_error
    // with this text, and the window is never shown.
    host.renderer.init_result = false;
    std::unique_ptr<IClient> client(host.Create());
    try {
        client->Run();
        FAIL() << "Run returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't open renderer device");
    }
    EXPECT_EQ(host.window->shown, 0);
}

}  // namespace

namespace {

// Records what the run does with the renderer objects.
struct RecordingObjects : IRendererObjectManager {
    // One entry per ReleaseAll call, holding the renderer it was given.
    std::vector<IRenderer*> released;
    bool scene_set_at_release = false;
    void Register(std::shared_ptr<IRendererObject>) override {}
    void Update(IRenderer*) override {}
    void ReleaseAll(IRenderer* renderer) override { released.push_back(renderer); }
    void Clear(IRenderer*) override {}
    std::shared_ptr<IRendererBuffer> CreateBuffer(int, const void*, int) override { return nullptr; }
    std::shared_ptr<IShader> GetShader(const std::string&) override { return nullptr; }
    std::shared_ptr<ITexture> CopyTexture(const client::Texture&) override { return nullptr; }
    std::shared_ptr<ITexture> CreateTextureFromMemory(const void*, int) override { return nullptr; }
    std::shared_ptr<ITexture> GetTexture(const std::string&) override { return nullptr; }
    std::shared_ptr<ITexture> CreateTexture(int, int, int, int, int, const void*) override {
        return nullptr;
    }
    std::shared_ptr<ITexture> CreateDynamicTexture(int, int) override { return nullptr; }
};

TEST(Client, RunReleasesTheRendererObjectsWhenStartReturns) {
    test::Host host;
    host.Write("game/scripts/start.py", "import core\n");
    std::unique_ptr<IClient> client(host.Create());
    // Swapping the manager in after Create but before Run lets this recorder see the release when
    // start returns: exactly one ReleaseAll, with the host's renderer.
    auto objects = std::make_shared<RecordingObjects>();
    host.framework.renderer_objects = objects;  // the renderables' manager stands in here
    client->Run();
    EXPECT_EQ(objects->released, (std::vector<IRenderer*>{&host.renderer}));
}

}  // namespace

namespace {

TEST(Client, OutputBeforeCoreGoesToTheInterpretersOwnStream) {
    test::Host host;
    // Output printed before import core reaches the process's stdout, captured here. Output
    // printed after it reaches the host log.
    host.Write("game/scripts/start.py", "print('early')\nimport core\nprint('late')\n");
    std::unique_ptr<IClient> client(host.Create());
    ::testing::internal::CaptureStdout();
    client->Run();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("early"), std::string::npos) << out;
    EXPECT_EQ(host.Lines(0), (Paths{"Client initialized", "late"}));
}

}  // namespace

namespace {

TEST(Client, StartUpSeedsTheEnginesGeneratorFromTheTimer) {
    test::Host host;  // its timer reads 1234 ms
    std::unique_ptr<IClient> client(host.Create());
    // Reseeding with the timer's 1234 and drawing again reproduces the first draw, which shows how
    // start-up seeded the generator.
    const int first = math::rand();
    math::srand(1234);
    EXPECT_EQ(first, math::rand());
}

}  // namespace
