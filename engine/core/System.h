// The engine's own calls into the operating system: the clipboard, the message box, the
// keyboard's modifier state (the native widgets' toolkit is ui/NativeToolkit.h, with its one
// GTK file, ui/NativeToolkitGtk.cpp). Every such
// call of the engine goes through here, so a port to another system replaces one file
// (SystemLinux.cpp); the rest of the engine sees the launcher only through its interfaces.
#pragma once
#include <cstddef>
#include <string>

namespace client::system {

// The clipboard's text, empty when it holds none. Texts of any length go both ways.
std::string GetClipboardText();
void SetClipboardText(const std::string& text);

// A modal error box with a title and a message, over no parent window.
void ShowErrorBox(const char* title, const char* message);

// Whether a Shift key is held down at this moment.
bool IsShiftDown();

// Asks for a large block not yet written (hundreds of megabytes of particles) to be backed by
// large pages: it is then filled with one fault every 2 MB rather than every 4 KB, which is
// most of the cost of filling it. Only advice: nothing changes where it is not taken.
void AdviseLargeBlock(void* data, std::size_t bytes);

}  // namespace client::system
