// The native widgets' way to the window system: one operation per window-system call the
// native widgets make (create a window or a control from its class name and style, text,
// bounds, enabled state, showing, raising, destroying, and the control messages of buttons,
// lists, track bars and progress bars). The engine's toolkit is GTK 3 (NativeToolkitGtk.cpp,
// the only file that calls GTK); tests install a recording stand-in instead.
//
// Handles are opaque and never reused: 0 is "no native object", and an operation on a handle
// the toolkit no longer knows (destroyed with its window) does nothing and reads 0, "" or false.
// A window or control can also go without Destroy (another program destroys the window, or its
// toolkit tears a part of it down): its window's dispatch hears Destroy while it still answers,
// and the toolkit forgets it after that, so nothing native is touched once it is gone.
// Programmatic changes notify nothing, as the system's own messages don't; the one exception is
// kept: setting the text of an edit control notifies EN_UPDATE.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace client {
namespace system {

using Handle = std::intptr_t;

// What a window's dispatch receives, with the numbers the window system uses.
struct Message {
    enum : std::uint32_t {
        Destroy = 0x02,   // lparam: the control that goes, or 0 for the window and all of them;
                          // they answer during this message, and are gone after it
        Close = 0x10,     // the close box; the window stays
        Command = 0x111,  // wparam: notification code << 16 | control id; lparam: the control
        HScroll = 0x114,  // wparam: scroll code; lparam: the control
    };
};

// Notification codes of Message::Command.
struct Notify {
    enum : std::uint16_t {
        Clicked = 0,         // BN_CLICKED
        SelChange = 1,       // CBN_SELCHANGE and LBN_SELCHANGE: a user selection
        EditUpdate = 0x400,  // EN_UPDATE
    };
};

// Scroll codes of Message::HScroll.
struct Scroll {
    enum : std::uint16_t {
        LineDown = 1,       // a key or wheel step
        ThumbPosition = 4,  // the thumb was let go
        ThumbTrack = 5,     // the thumb is being dragged
        EndTrack = 8,       // a user change has ended
    };
};

// Style bits the native widgets and the toolkits read.
struct Style {
    enum : std::uint32_t {
        Child = 0x40000000,
        Visible = 0x10000000,
        Border = 0x00800000,
        ButtonKind = 0xF,          // BS_PUSHBUTTON 0, BS_AUTOCHECKBOX 3, BS_GROUPBOX 7, BS_AUTORADIOBUTTON 9
        PushLike = 0x1000,         // BS_PUSHLIKE
        ComboSort = 0x100,         // CBS_SORT
        ListSort = 0x2,            // LBS_SORT
        TrackAutoTicks = 0x1,      // TBS_AUTOTICKS: a tick mark at every value of the range
        TrackSelectable = 0x20,    // TBS_ENABLESELRANGE
        ProgressSmooth = 0x1,      // PBS_SMOOTH
    };
};

// Window procedure of a top-level window: (message, wparam, lparam).
using Dispatch = std::function<void(std::uint32_t, std::uint32_t, std::intptr_t)>;

class NativeToolkit {
public:
    virtual ~NativeToolkit() = default;

    // --- start and pump --------------------------------------------------------------------------
    // Opens the connection to the display; false when there is none. Called once.
    virtual bool Start() = 0;
    // Handles the pending events without waiting for more.
    virtual void Pump() = 0;
    // False once the connection to the display is lost (another program killed it, or the
    // server went): the toolkit touches the display no more, closes every window as one
    // destroyed by another program (at once, or at its next Pump) and is never started again.
    virtual bool Connected() = 0;

    // --- windows (CreateWindowEx, DestroyWindow, window text, SetWindowPos, EnableWindow, ShowWindow) ---
    // A top-level tool window: x, y on the screen, width x height its client area.
    virtual Handle CreateTopLevel(const std::string& title, std::uint32_t style, int x, int y, int width,
                                  int height, Dispatch dispatch) = 0;
    // A control of a system class ("STATIC", "BUTTON", "EDIT", "COMBOBOX", "LISTBOX",
    // "msctls_trackbar32", "msctls_progress32") at x, y of the parent's client area.
    virtual Handle CreateControl(Handle parent, const std::string& class_name, std::uint32_t style, int x,
                                 int y, int width, int height, int control_id) = 0;
    // A window takes its controls with it.
    virtual void Destroy(Handle handle) = 0;
    // The whole id the control was created with (GetDlgCtrlID): a command carries only its low
    // 16 bits, which controls made 65536 apart share. -1 (no control's id) for a handle the
    // toolkit doesn't know.
    virtual int GetControlId(Handle handle) = 0;
    virtual std::string GetText(Handle handle) = 0;
    virtual void SetText(Handle handle, const std::string& text) = 0;
    virtual void SetBounds(Handle handle, int x, int y, int width, int height) = 0;
    virtual bool IsEnabled(Handle handle) = 0;
    virtual void SetEnabled(Handle handle, bool enabled) = 0;
    // Shows without taking the focus.
    virtual void Show(Handle handle) = 0;
    virtual void Raise(Handle handle) = 0;

    // --- buttons (IsDlgButtonChecked, CheckDlgButton) --------------------------------------------
    virtual bool IsChecked(Handle parent, int control_id) = 0;
    virtual void SetChecked(Handle parent, int control_id, bool checked) = 0;

    // --- combo and list boxes (INSERTSTRING, DELETESTRING, RESETCONTENT, SETCURSEL, GETCURSEL) ---
    // position -1 (or past the end) appends. The entries stay where they are put: a sorted box
    // is kept in order by the engine, which hands each entry over at its sorted place.
    virtual void InsertString(Handle handle, int position, const std::string& text) = 0;
    virtual void DeleteString(Handle handle, int index) = 0;
    virtual void ResetContent(Handle handle) = 0;
    // An index outside the entries (-1 among them) leaves nothing selected.
    virtual void SetCurSel(Handle handle, int index) = 0;
    virtual int GetCurSel(Handle handle) = 0;  // -1: nothing selected

    // --- track bars (TBM_SET/GET POS, RANGEMIN, RANGEMAX, THUMBLENGTH, SELSTART, SELEND) ---------
    virtual void SetTrackPos(Handle handle, int value) = 0;
    virtual int GetTrackPos(Handle handle) = 0;
    virtual void SetTrackRangeMin(Handle handle, int minimum) = 0;
    virtual void SetTrackRangeMax(Handle handle, int maximum) = 0;
    virtual int GetTrackRangeMin(Handle handle) = 0;
    virtual int GetTrackRangeMax(Handle handle) = 0;
    virtual void SetThumbLength(Handle handle, int length) = 0;
    virtual int GetThumbLength(Handle handle) = 0;
    virtual void SetSelStart(Handle handle, int start) = 0;
    virtual void SetSelEnd(Handle handle, int end) = 0;
    virtual int GetSelStart(Handle handle) = 0;
    virtual int GetSelEnd(Handle handle) = 0;

    // --- progress bars (PBM_SETRANGE32, PBM_GETRANGE, PBM_SETPOS, PBM_GETPOS) --------------------
    // The whole 32-bit range: the 16-bit message form would cut (0, 100000) to 34464.
    virtual void SetProgressRange(Handle handle, int minimum, int maximum) = 0;
    virtual int GetProgressRange(Handle handle, bool low_limit) = 0;
    virtual void SetProgressPos(Handle handle, int value) = 0;
    virtual int GetProgressPos(Handle handle) = 0;
};

// The engine's GTK 3 toolkit (NativeToolkitGtk.cpp).
std::shared_ptr<NativeToolkit> MakeGtkToolkit();

// The toolkit the native widgets use: GTK unless one was installed. Installing one (tests do)
// forgets whether the previous one was started.
NativeToolkit& GetToolkit();
void SetToolkit(std::shared_ptr<NativeToolkit> toolkit);

// Starts the toolkit at the first call; without a display logs one error line and answers
// false from then on. Once the toolkit has lost its connection, the next call logs one error
// line that says so and answers false from then on.
bool StartToolkit();
// The frame loop's pump: handles pending events once the toolkit runs, never waits; a toolkit
// whose connection went is still pumped, to close what it holds.
void PumpToolkit();

// A line of the log at warning level, for what a toolkit survives.
void LogToolkitWarning(const std::string& line);
// A line of the log at error level, for what the toolkit can no longer do.
void LogToolkitError(const std::string& line);

}  // namespace system
}  // namespace client
