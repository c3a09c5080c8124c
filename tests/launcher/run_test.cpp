// The launcher program end to end, with a test engine in place of the real one. Each case
// runs a copy of Lanternmoor in a folder of its own, next to the test engine (and, unless
// the case leaves it out, the crash-dump library), with a fresh home.
//
// Sections:
//   running the program
//   start, options and log
//   crash dumps
//   folders and files
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "support/PipeGuard.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {
// --- running the program -------------------------------------------------------------------------
struct Result {
    int status = 0;
    std::string output;
    bool hung = false;  // still running after kHangSeconds, and killed
};

// Far longer than any run takes, even sanitized on a slow machine, and far shorter than the
// test's own timeout: a launcher waiting for ever fails by name.
constexpr int kHangSeconds = 60;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LauncherRun : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<TempFolder>("lm-run");
        top_ = temp_->path;
        fs::create_directories(bin_ = top_ / "bin");
        fs::create_directories(home_ = top_ / "home");
        fs::create_directories(work_ = top_ / "work");
        const fs::path build = LM_BUILD_DIR;
        fs::copy_file(build / "bin" / "Lanternmoor", bin_ / "Lanternmoor");
        fs::copy_file(build / "tests" / "test_engine" / "libengine.so", bin_ / "libengine.so");
        fs::copy_file(build / "bin" / "libcrashdump.so", bin_ / "libcrashdump.so");
    }
    void TearDown() override { temp_.reset(); }

    fs::path UserFolder() const { return home_ / ".local/share/Brindlecraft/Lanternmoor"; }

    // Runs the program in the work folder with standard input from /dev/null (not a
    // terminal, so a failed start never waits for a key); `memory_mb` caps its address space
    // (not under AddressSanitizer, whose shadow takes terabytes of it).
    Result Run(const std::string& mode, std::vector<std::string> args, int memory_mb = 0) {
        const fs::path out = top_ / "output.txt";
        pid_t pid = fork();
        if (pid == 0) {
            struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (memory_mb && !std::getenv("ASAN_OPTIONS")) {
                // glibc reserves address space for each thread's arena: two keep the cap
                // about the memory used, not the threads the drivers start.
                setenv("MALLOC_ARENA_MAX", "2", 1);
                struct rlimit cap = {rlim_t(memory_mb) << 20, rlim_t(memory_mb) << 20};
                setrlimit(RLIMIT_AS, &cap);
            }
            int in = open("/dev/null", O_RDONLY);
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (closed_output_) {
                // A pipe whose reader is gone before the program writes its first line; an
                // ignored SIGPIPE would pass to the program through exec, so it gets the default.
                int ends[2];
                if (pipe(ends) != 0)
                    _exit(127);
                close(ends[0]);
                fd = ends[1];
                signal(SIGPIPE, SIG_DFL);
            }
            dup2(in, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            if (chdir(work_.c_str()) != 0)
                _exit(127);
            setenv("HOME", home_.c_str(), 1);
            setenv("XDG_DATA_HOME", "", 1);
            setenv("LM_TEST_CLIENT", mode.c_str(), 1);
            unsetenv("LD_LIBRARY_PATH");
            // No display and no sound card needed.
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            const std::string program = (bin_ / "Lanternmoor").string();
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (std::string& a : args)
                argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        Result r;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
        while (waitpid(pid, &r.status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &r.status, 0);
                r.hung = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        r.output = ReadFile(out);
        return r;
    }

    std::unique_ptr<TempFolder> temp_;
    fs::path top_, bin_, home_, work_;
    bool closed_output_ = false;  // standard output and error: a pipe nobody reads
};

// What the renderer logs when the test engine starts it on the offscreen driver's window.
const std::string kRendererStart =
    "Maximum vertex shader constants: 256\nSupported VertexShaderVersion 3.0\n"
    "Supported PixelShaderVersion 3.0\nDirectX 9.0 renderer initialized\n"
    "Video mode: 1024x768\n";

// True when the lines appear in the output in this order, each as a whole line.
bool InOrder(const std::string& output, const std::vector<std::string>& lines) {
    std::string::size_type at = 0;
    for (const std::string& line : lines) {
        const std::string whole = line + "\n";
        std::string::size_type found = output.find(whole, at);
        while (found != std::string::npos && found != 0 && output[found - 1] != '\n')
            found = output.find(whole, found + 1);
        if (found == std::string::npos)
            return false;
        at = found + whole.size();
    }
    return true;
}
}  // namespace

// --- start, options and log ----------------------------------------------------------------------
TEST_F(LauncherRun, NormalRunWritesOptionsAndLog) {
    Result r = Run("", {"-console", "-window"});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    EXPECT_TRUE(InOrder(r.output, {"Framework version 1.10", "Debug helper initialized",
                                   "Standard filesystem initialized",
                                   "Starting client from test build", "", "Launcher quit"}))
        << r.output;
    // The window flag made the window (and so the renderer) windowed: byte 0 becomes 0.
    EXPECT_EQ(ReadFile(UserFolder() / "options.dat"), std::string("\0\1\1\1", 4));
    EXPECT_EQ(ReadFile(UserFolder() / "system.log"),
              "Standard filesystem initialized\n" + kRendererStart);
    EXPECT_FALSE(fs::exists(work_ / "Lanternmoor.dmp"));
}

// The program with the real engine next to it and no game in the current folder: the engine
// starts, finds no start script and returns; the launcher quits normally.
TEST_F(LauncherRun, RealEngineStartsAndQuits) {
    const fs::path build = LM_BUILD_DIR;
    fs::copy_file(build / "bin" / "libengine.so", bin_ / "libengine.so",
                  fs::copy_options::overwrite_existing);
    Result r = Run("", {"-console", "-window"});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    EXPECT_TRUE(InOrder(r.output, {"Framework version 1.10", "Debug helper initialized",
                                   "Starting client from Nov 16 2014", "", "Launcher quit"}))
        << r.output;
    EXPECT_EQ(ReadFile(UserFolder() / "options.dat"), std::string("\0\1\1\1", 4));
    EXPECT_TRUE(fs::is_regular_file(UserFolder() / "system.log"));
}

TEST_F(LauncherRun, EngineSeesTheVectorAndFolders) {
    Result r = Run("", {"-G=My/Game", "-Window"});
    EXPECT_NE(r.output.find("argc 3 argv0 autolock game My/Game user " + UserFolder().string()),
              std::string::npos)
        << r.output;
    r = Run("", {});
    EXPECT_NE(r.output.find("argc 1 argv0 autolock game . user"), std::string::npos) << r.output;
}

TEST_F(LauncherRun, OptionsAreCarriedThroughTheRun) {
    const struct {
        std::string before;
        std::vector<std::string> args;
        std::string after;
    } cases[] = {
        {std::string("\0\0", 2), {}, std::string("\0\0\1\1", 4)},
        {std::string("\1\1\0\0", 4), {}, std::string("\1\1\0\0", 4)},
        {std::string("\1\1\0\0", 4), {"-devwindow"}, std::string("\0\1\0\0", 4)},
        {std::string("\5\0\7\0", 4), {}, std::string("\1\0\1\0", 4)},
    };
    for (const auto& c : cases) {
        fs::create_directories(UserFolder());
        std::ofstream(UserFolder() / "options.dat", std::ios::binary) << c.before;
        Result r = Run("", c.args);
        EXPECT_EQ(ReadFile(UserFolder() / "options.dat"), c.after) << r.output;
    }
}

// The keys the window handles itself, pressed while the client runs: Alt+Enter switches full
// screen and the options file written at the end records the new state; Alt+F4 ends the pump.
TEST_F(LauncherRun, AltEnterTogglesFullScreenAndTheOptionsFileRecordsIt) {
    const struct {
        std::string before;
        std::string shown;
        std::string after;
    } cases[] = {
        {std::string("\0\1\1\1", 4), "full screen 1", std::string("\1\1\1\1", 4)},
        {std::string("\1\1\1\1", 4), "full screen 0", std::string("\0\1\1\1", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        fs::create_directories(UserFolder());
        std::ofstream(UserFolder() / "options.dat", std::ios::binary) << c.before;
        Result r = Run("altenter", {});
        ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
        EXPECT_TRUE(InOrder(r.output, {c.shown, "", "Launcher quit"})) << r.output;
        EXPECT_EQ(ReadFile(UserFolder() / "options.dat"), c.after) << r.output;
    }
    Result r = Run("altf4", {"-window"});
    EXPECT_TRUE(InOrder(r.output, {"pump quit", "", "Launcher quit"})) << r.output;
}

TEST_F(LauncherRun, FailedStartsExitWithOne) {
    const struct {
        const char* mode;
        const char* message;
    } cases[] = {
        {"throw", "client start failed"},
        {"null", "Can't open client module"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove(UserFolder() / "options.dat");
        Result r = Run(c.mode, {"-console"});
        ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.output;
        EXPECT_TRUE(InOrder(r.output, {"Framework version 1.10", c.message, "", "Launcher quit"}))
            << r.output;
        EXPECT_EQ(r.output.find("Starting client"), std::string::npos);
        EXPECT_FALSE(fs::exists(UserFolder() / "options.dat"));
        EXPECT_TRUE(fs::exists(UserFolder() / "system.log"));
    }
}

TEST_F(LauncherRun, ErrorLoggedWhileRunningReachesTheConsole) {
    Result r = Run("error", {"-console"});
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0);  // a logged error is no failed start
    EXPECT_TRUE(InOrder(r.output, {"console: test error", "test error", "", "Launcher quit"}))
        << r.output;
    EXPECT_EQ(ReadFile(UserFolder() / "system.log"),
              "Standard filesystem initialized\n" + kRendererStart + "test error\n");
}

// Standard output piped to a reader that has quit (`Lanternmoor | head -1`, a terminal closed
// under it): the writes fail and the game runs to its end, its log whole, instead of ending at
// its first line by SIGPIPE. The X server's socket closed by another client is the same write.
TEST_F(LauncherRun, OutputToAClosedPipeRunsToTheEnd) {
    closed_output_ = true;
    Result r = Run("error", {"-window"});
    ASSERT_FALSE(r.hung);
    EXPECT_FALSE(WIFSIGNALED(r.status)) << "ended by signal " << WTERMSIG(r.status);
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_EQ(ReadFile(UserFolder() / "system.log"),
              "Standard filesystem initialized\n" + kRendererStart + "test error\n");
    EXPECT_EQ(ReadFile(UserFolder() / "options.dat"), std::string("\0\1\1\1", 4));
}

// --- crash dumps ---------------------------------------------------------------------------------
TEST_F(LauncherRun, CrashLeavesDumpAndDiesByItsSignal) {
    const struct {
        const char* mode;
        int signal;
        const char* line;
    } cases[] = {
        {"crash", SIGSEGV, "signal 11 (SIGSEGV)"},
        {"abort", SIGABRT, "signal 6 (SIGABRT)"},
        // The writer runs on its reserve stack when the program's own is used up.
        {"overflow", SIGSEGV, "signal 11 (SIGSEGV)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove(work_ / "Lanternmoor.dmp");
        Result r = Run(c.mode, {});
        ASSERT_TRUE(WIFSIGNALED(r.status)) << r.output;
        EXPECT_EQ(WTERMSIG(r.status), c.signal);
        const std::string dump = ReadFile(work_ / "Lanternmoor.dmp");
        ASSERT_FALSE(dump.empty());
        EXPECT_NE(dump.find(c.line), std::string::npos) << dump;
        EXPECT_NE(dump.find("fault address 0x"), std::string::npos);
        EXPECT_NE(dump.find("registers:"), std::string::npos);
        EXPECT_NE(dump.find("backtrace:"), std::string::npos);
        EXPECT_NE(dump.find("memory map:"), std::string::npos);
        EXPECT_NE(dump.find("libengine.so"), std::string::npos);  // the map names the libraries
        // The last lines survived the crash.
        EXPECT_TRUE(InOrder(r.output, {"Debug helper initialized",
                                       "Starting client from test build"}))
            << r.output;
    }
    // A null write faults at address 0.
    Result r = Run("crash", {});
    EXPECT_NE(ReadFile(work_ / "Lanternmoor.dmp").find("fault address 0x0000000000000000"),
              std::string::npos);
}

// Something other than a file by the dump's name: the crash writes no dump into it, and the
// process still dies by its signal instead of waiting in its handler on a pipe nobody reads.
TEST_F(LauncherRun, CrashWithNoFileByTheDumpsNameWritesNoDump) {
    using test::NotAFile;
    for (NotAFile kind : {NotAFile::pipe, NotAFile::link_to_pipe, NotAFile::folder, NotAFile::link_to_folder,
                          NotAFile::dev_null}) {
        SCOPED_TRACE(test::Describe(kind));
        const std::string dump = (work_ / "Lanternmoor.dmp").string();
        fs::remove_all(work_);
        fs::create_directories(work_);
        test::MakeNotAFile(kind, dump);
        Result r = Run("crash", {});
        EXPECT_FALSE(r.hung) << "the crash handler waited on the dump's name";
        ASSERT_TRUE(WIFSIGNALED(r.status)) << r.output;
        EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
        EXPECT_TRUE(test::StillNotAFile(kind, dump)) << "not left as it was";
    }
}

TEST_F(LauncherRun, WithoutDumpLibraryRunsOnAndWritesNoDump) {
    fs::remove(bin_ / "libcrashdump.so");
    Result r = Run("", {});
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_TRUE(InOrder(r.output, {"Framework version 1.10",
                                   "Debug helper library not found, crash dump will not be "
                                   "created",
                                   "Launcher quit"}))
        << r.output;
    r = Run("crash", {});
    ASSERT_TRUE(WIFSIGNALED(r.status));
    EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
    EXPECT_FALSE(fs::exists(work_ / "Lanternmoor.dmp"));
}

TEST_F(LauncherRun, DumpLibraryWithoutEntryPoint) {
    // Any shared library without the writer stands for a broken helper.
    fs::copy_file(bin_ / "libengine.so", bin_ / "libcrashdump.so",
                  fs::copy_options::overwrite_existing);
    Result r = Run("", {});
    EXPECT_TRUE(InOrder(r.output, {"Debug helper could not be initialized, crash dump will not "
                                   "be created"}))
        << r.output;
}

// --- folders and files ---------------------------------------------------------------------------
TEST_F(LauncherRun, UnwritableUserFolderStillRuns) {
    // A file where the folder should be: neither options nor log can be opened.
    fs::create_directories(home_ / ".local/share/Brindlecraft");
    std::ofstream(home_ / ".local/share/Brindlecraft/Lanternmoor") << "x";
    Result r = Run("", {});
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
    EXPECT_TRUE(InOrder(r.output, {"Could not open system log for writing",
                                   "Framework version 1.10", "Launcher quit"}))
        << r.output;
}

// A game folder given as one word by the shell, blanks and all, relative to the current folder
// or absolute: the real engine runs its start script, and Lib.path_game is that folder.
TEST_F(LauncherRun, GameFolderWithABlankRunsAndPathGameIsThatFolder) {
    const fs::path build = LM_BUILD_DIR;
    fs::copy_file(build / "bin" / "libengine.so", bin_ / "libengine.so",
                  fs::copy_options::overwrite_existing);
    const fs::path absolute = top_ / "games" / "my game";
    const struct {
        fs::path folder;
        std::string argument;
        std::string path_game;
    } cases[] = {
        {work_ / "my game", "-g=my game", fs::canonical(work_).string() + "/my game"},
        {absolute, "-g=" + absolute.string(), absolute.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        fs::create_directories(c.folder / "scripts");
        std::ofstream(c.folder / "scripts" / "start.py")
            << "import os\nimport core\n"
               "print('path_game [%s] is a folder: %s' % (core.Lib.path_game, "
               "os.path.isdir(core.Lib.path_game)))\n";
        Result r = Run("", {"-window", c.argument});
        ASSERT_TRUE(WIFEXITED(r.status)) << r.output;
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.output;
        EXPECT_EQ(r.output.find("ModuleNotFoundError"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("path_game [" + c.path_game + "] is a folder: True\n"), std::string::npos)
            << r.output;
    }
}

// "language.txt" in the current folder that is no small regular file: the real engine starts in
// English and says why, rather than waiting on a pipe for ever or reading /dev/zero until the
// memory runs out (the run's address space is capped as a player's machine caps it).
TEST_F(LauncherRun, LanguageFileThatIsNoFileStartsInEnglishAndSaysWhy) {
    const fs::path build = LM_BUILD_DIR;
    fs::copy_file(build / "bin" / "libengine.so", bin_ / "libengine.so",
                  fs::copy_options::overwrite_existing);
    using test::NotAFile;
    const std::string not_a_file = "language.txt is not a file (a folder, a device or a pipe); the language is en";
    const struct {
        std::optional<NotAFile> kind;  // none: a regular file of the text below
        std::string text;
        std::string line;
    } cases[] = {
        {NotAFile::pipe, "", not_a_file},
        {NotAFile::link_to_pipe, "", not_a_file},
        {NotAFile::link_to_dev_zero, "", not_a_file},
        {NotAFile::dev_null, "", not_a_file},
        {NotAFile::folder, "", not_a_file},
        {NotAFile::link_to_folder, "", not_a_file},
        {std::nullopt, "de" + std::string(63, ' '),
         "language.txt holds more than 64 bytes, more than a language's name; the language is en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind ? test::Describe(*c.kind) : "65 bytes");
        fs::remove_all(work_);
        fs::create_directories(work_ / "scripts");
        std::ofstream(work_ / "scripts" / "start.py") << "print('the game started')\n";
        const std::string language = (work_ / "language.txt").string();
        if (c.kind)
            test::MakeNotAFile(*c.kind, language);
        else
            std::ofstream(language) << c.text;
        Result r = Run("", {"-window"}, 1024);
        EXPECT_FALSE(r.hung) << "the launcher waited on language.txt\n" << r.output;
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0)
            << "the launcher ended with the status " << r.status << "\n" << r.output;
        EXPECT_TRUE(InOrder(r.output, {c.line, "Client initialized", "the game started", "", "Launcher quit"}))
            << r.output;
        EXPECT_NE(ReadFile(UserFolder() / "system.log").find(c.line + "\n"), std::string::npos);
        if (c.kind) {
            EXPECT_TRUE(test::StillNotAFile(*c.kind, language)) << "not left as it was";
        }
    }
}
