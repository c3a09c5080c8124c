#include "launcher/ClientFramework.h"
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include "IClient.h"
#include "launcher/CommandLine.h"
#include "launcher/LauncherFramework.h"
#include "platform/RegularFile.h"

namespace {
std::FILE* g_system_log = nullptr;

unsigned char Scale(float component) {
    return static_cast<unsigned char>(std::min(std::max(component, 0.0f), 1.0f) * 255.0f);
}

// The console keeps a line as the log's first buffer held it; the log itself takes every line
// whole, however long.
constexpr std::size_t kConsoleBytes = 1023;

// printf's text at any length: most lines fit the first buffer and are formatted once.
std::string Formatted(const char* format, va_list args) {
    char first[kConsoleBytes + 1];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(first, sizeof first, format, args);
    std::string text;
    if (length < 0) {
        text = first;
    } else if (static_cast<std::size_t>(length) < sizeof first) {
        text.assign(first, static_cast<std::size_t>(length));
    } else {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(&text[0], text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

// How many bytes of a well-formed UTF-8 character begin at `at` (0: none does), counted as
// Python's decoder counts them: no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t CharacterAt(const std::string& text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size())
            return 0;
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// A control character a line may hold only in a name: a line feed or a carriage return would
// make one message two lines (or write over it on a terminal), an escape would drive the
// terminal. A tab is text.
bool IsControl(unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7F; }

// The log is read as UTF-8 (an editor, a terminal, a script reading system.log back), while a
// line may name a file in any bytes the file system holds: each byte that begins no character,
// and each control character, is written as \xNN, which keeps the line one readable line and
// says which byte it was. Every message naming what a script named comes through here.
std::string Readable(const std::string& text) {
    std::string readable;
    readable.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterAt(text, at);
        if (length && !(length == 1 && IsControl(static_cast<unsigned char>(text[at])))) {
            readable.append(text, at, length);
            at += length;
        } else {
            static const char kDigits[] = "0123456789abcdef";
            const unsigned char byte = static_cast<unsigned char>(text[at++]);
            readable += "\\x";
            readable += kDigits[byte >> 4];
            readable += kDigits[byte & 0xF];
        }
    }
    return readable;
}

// The console draws one row a line: it keeps the first kConsoleBytes bytes, cut between
// characters.
std::string ForConsole(const std::string& text) {
    if (text.size() <= kConsoleBytes)
        return text;
    std::size_t end = 0;
    for (std::size_t length; end < text.size(); end += length) {
        length = CharacterAt(text, end);
        if (!length || end + length > kConsoleBytes)
            break;
    }
    return text.substr(0, end);
}

// Stores first, then lets the previous value go, so a service released here already
// finds its successor in the framework.
template <typename T>
void Replace(std::shared_ptr<T>& slot, std::shared_ptr<T> value) {
    slot.swap(value);
    value.reset();
}
}  // namespace

PackedColor::PackedColor(float red, float green, float blue, float alpha)
    : b(Scale(blue)), g(Scale(green)), r(Scale(red)), a(Scale(alpha)) {}

uint32 PackedColor::word() const {
    return static_cast<uint32>(a) << 24 | static_cast<uint32>(r) << 16 |
           static_cast<uint32>(g) << 8 | b;
}

ClientFramework::~ClientFramework() {
    renderer_objects_.reset();
    localization_.reset();
    bucket_.reset();
    variables_.reset();
    window_.reset();
    timer_.reset();
    resources_.reset();
    sound_system_.reset();
    file_system_.reset();
    scene_.reset();
}

std::shared_ptr<IFileSystem> ClientFramework::GetFileSystem() { return file_system_; }
std::shared_ptr<Manager<IResource>> ClientFramework::GetResources() { return resources_; }
std::shared_ptr<ITimer> ClientFramework::GetTimer() { return timer_; }
std::shared_ptr<IVariables> ClientFramework::GetVariables() { return variables_; }
std::shared_ptr<IBucket> ClientFramework::GetBucket() { return bucket_; }
std::shared_ptr<IClientScene> ClientFramework::GetScene() { return scene_; }
std::shared_ptr<ISoundSystem> ClientFramework::GetSoundSystem() { return sound_system_; }
std::shared_ptr<IWindow> ClientFramework::GetWindow() { return window_; }
std::shared_ptr<ILocalization> ClientFramework::GetLocalization() { return localization_; }
std::shared_ptr<IRendererObjectManager> ClientFramework::GetRendererObjectManager() {
    return renderer_objects_;
}

void ClientFramework::SetFileSystem(std::shared_ptr<IFileSystem> v) { Replace(file_system_, v); }
void ClientFramework::SetResources(std::shared_ptr<Manager<IResource>> v) { Replace(resources_, v); }
void ClientFramework::SetTimer(std::shared_ptr<ITimer> v) { Replace(timer_, v); }
void ClientFramework::SetVariables(std::shared_ptr<IVariables> v) { Replace(variables_, v); }
void ClientFramework::SetBucket(std::shared_ptr<IBucket> v) { Replace(bucket_, v); }
void ClientFramework::SetScene(std::shared_ptr<IClientScene> v) { Replace(scene_, v); }
void ClientFramework::SetSoundSystem(std::shared_ptr<ISoundSystem> v) { Replace(sound_system_, v); }
void ClientFramework::SetWindow(std::shared_ptr<IWindow> v) { Replace(window_, v); }
void ClientFramework::SetLocalization(std::shared_ptr<ILocalization> v) { Replace(localization_, v); }
void ClientFramework::SetRendererObjectManager(std::shared_ptr<IRendererObjectManager> v) {
    Replace(renderer_objects_, v);
}

void ClientFramework::Log(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Readable(Formatted(format, args));
    va_end(args);

    if (IClient* client = GetLauncherClient()) {
        static const uint32 kWhite = PackedColor(1, 1, 1, 1).word();
        static const uint32 kYellow = PackedColor(1, 1, 0, 1).word();
        static const uint32 kRed = PackedColor(1, 0, 0, 1).word();
        switch (level) {
        case 0:
            client->AddMessage(ForConsole(text), kWhite);
            break;
        case 1:
            client->AddMessage(ForConsole(text), kYellow);
            break;
        case 2:
            client->AddMessage(ForConsole(text), kRed);
            MarkError();
            break;
        default:
            break;
        }
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (g_system_log) {
        std::fwrite(text.data(), 1, text.size(), g_system_log);
        std::fputc('\n', g_system_log);
    }
}

bool OpenSystemLog(const std::string& path) {
    CloseSystemLog();
    // A pipe by that name would hold the start until something read it; the log is a file.
    g_system_log = platform::OpenRegularFile(path.c_str(), "w");
    if (!g_system_log)
        return false;
    std::setvbuf(g_system_log, nullptr, _IOLBF, 0);
    return true;
}

void CloseSystemLog() {
    if (g_system_log)
        std::fclose(g_system_log);
    g_system_log = nullptr;
}

void MarkError() { LauncherFlags() |= kFlagError; }
