// Placeholder window that only answers its getters; stands until the real window lands.
#include "launcher/VideoWindow.h"

VideoWindow::VideoWindow(const std::string& title, dim_t size, bool fullscreen, bool top,
                         bool right)
    : title_(title), size_(size), fullscreen_(fullscreen), top_(top), right_(right) {}

void VideoWindow::Show(bool visible) { visible_ = visible; }
bool VideoWindow::Reserved() { return false; }
bool VideoWindow::Place() { return true; }
bool VideoWindow::IsFullscreen() { return fullscreen_; }
void* VideoWindow::GetHandle() { return nullptr; }
void* VideoWindow::GetDC() { return nullptr; }
dim_t VideoWindow::size() { return {1024, 768}; }
point_t VideoWindow::GetMouse() { return mouse_; }
void VideoWindow::SetMouse(const point_t& point) { mouse_ = point; }
void VideoWindow::SetCursor(Cursor kind) { cursor_ = kind; }
IWindow::Cursor VideoWindow::GetCursor() { return cursor_; }
