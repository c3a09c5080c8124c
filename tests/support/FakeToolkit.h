// A native toolkit for tests without a display: it keeps the live state of every window and
// control as the window system would (entries, selection, check state, positions, ranges),
// records each call in order, and plays user actions that notify the way the system does.
// Install it with client::system::SetToolkit before the first Show.
#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include "ui/NativeToolkit.h"

// Keeps each window and control as a Native in a map keyed by handles counted up from 1, so map
// order is creation order and handle 0 never names a live native. Every creation and every call
// that changes a native is appended to calls, with calls on dead handles marked, while getters on
// a dead handle quietly return 0, -1 or an empty string. A user action first changes the native's
// state, then sends the notification through Send to the parent window's Dispatch, so the handler
// reads the new state. Destroying a window also erases its controls, and every erased handle is
// appended to destroyed.
class FakeToolkit : public client::system::NativeToolkit {
public:
    using Handle = client::system::Handle;
    using Dispatch = client::system::Dispatch;

    // Only CreateTopLevel sets dispatch, so messages sent to a control are dropped; controls are
    // heard through their parent. A parent of 0 marks a top-level window.
    struct Native {
        std::string class_name;
        std::uint32_t style = 0;
        Handle parent = 0;
        int control_id = 0;
        std::string text;
        int x = 0, y = 0, width = 0, height = 0;
        bool enabled = true, shown = false, raised = false;
        bool checked = false;
        std::vector<std::string> entries;
        int selection = -1;
        // Range 0 to 100 by default; every write of pos goes through Clamp, so pos stays inside
        // the range even when minimum and maximum are given the wrong way round.
        int pos = 0, range_min = 0, range_max = 100, thumb = 0, sel_start = 0, sel_end = 0;
        Dispatch dispatch;
    };

    bool display = true;  // false: Start fails as without an X server
    bool connected = true;  // false: the connection went; the next Pump closes every window
    int starts = 0, pumps = 0;
    std::map<Handle, Native> natives;  // the live ones
    std::vector<std::string> calls;    // "Create BUTTON", "SetText 3 hello", ...
    // Children of a window are appended before the window itself.
    std::vector<Handle> destroyed;

    // --- looking things up -----------------------------------------------------------------------
    Native* Find(Handle h) {
        // The pointer points into the map node, so it stays valid until that entry is erased, even
        // while other natives are added.
        auto it = natives.find(h);
        return it == natives.end() ? nullptr : &it->second;
    }
    // The n-th live native of a class, in creation order; 0 when none.
    Handle Nth(const std::string& class_name, int n = 0) {
        // n counts down only on matches: n = 1 returns the second native of the class, and a
        // negative n never matches and gives 0.
        for (auto& [h, native] : natives)
            if (native.class_name == class_name && n-- == 0)
                return h;
        return 0;
    }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    // --- user actions ----------------------------------------------------------------------------
    // A mouse click on a button, check box or radio button (an automatic group per window).
    void Click(Handle h) {
        Native* n = Find(h);
        // A disabled or gone control takes no click and sends nothing.
        if (!n || !n->enabled)
            return;
        const std::uint32_t kind = n->style & client::system::Style::ButtonKind;
        // Kind 3 toggles its own check state; kind 9 checks this button and clears every other
        // kind-9 button under the same parent.
        if (n->class_name == "BUTTON" && kind == 3)
            n->checked = !n->checked;
        if (n->class_name == "BUTTON" && kind == 9) {
            for (auto& [other, native] : natives)
                if (native.parent == n->parent && native.class_name == "BUTTON" &&
                    (native.style & client::system::Style::ButtonKind) == 9)
                    native.checked = other == h;
        }
        Command(h, client::system::Notify::Clicked);
    }
    // Typing: one update per character, as the edit control sends them.
    void Type(Handle h, const std::string& text) {
        for (char c : text) {
            // Looked up again for each character, because the handler may destroy the control;
            // typing stops once it is gone.
            Native* n = Find(h);
            if (!n)
                return;
            n->text += c;
            Command(h, client::system::Notify::EditUpdate);
        }
    }
    // Picking an entry of a combo box or list box.
    void Pick(Handle h, int index) {
        Native* n = Find(h);
        if (!n)
            return;
        // An index out of range clears the selection to -1, and SelChange is still sent.
        n->selection = index >= 0 && index < int(n->entries.size()) ? index : -1;
        Command(h, client::system::Notify::SelChange);
    }
    // Dragging a track bar's thumb through the values, then letting go.
    void Drag(Handle h, const std::vector<int>& values) {
        for (int v : values) {
            Native* n = Find(h);
            if (!n)
                return;
            // Each value is clamped and sent as a track notification; if the control is destroyed
            // mid-drag, the drag stops without the final ThumbPosition and EndTrack.
            n->pos = Clamp(*n, v);
            Scroll(h, client::system::Scroll::ThumbTrack);
        }
        Scroll(h, client::system::Scroll::ThumbPosition);
        Scroll(h, client::system::Scroll::EndTrack);
    }
    // A key or wheel step on a track bar.
    void Step(Handle h, int value) {
        // The notifications go out even for a gone handle, but Scroll drops them because it finds
        // no native.
        if (Native* n = Find(h))
            n->pos = Clamp(*n, value);
        Scroll(h, client::system::Scroll::LineDown);
        Scroll(h, client::system::Scroll::EndTrack);
    }
    // Any scroll notification.
    void Scroll(Handle h, std::uint16_t code) {
        Native* n = Find(h);
        if (n)
            Send(n->parent, client::system::Message::HScroll, code, h);
    }
    void Command(Handle h, std::uint16_t code) {
        Native* n = Find(h);
        if (n)
            Send(n->parent, client::system::Message::Command, (std::uint32_t(code) << 16) | (n->control_id & 0xFFFF), h);
    }
    // Only the message is delivered; whether the window goes is up to its procedure, and nothing
    // is erased here.
    void Close(Handle window) { Send(window, client::system::Message::Close, 0, 0); }
    // A window destroyed by another program, or a control torn down with what held it: the
    // window's procedure hears Destroy while they still answer, then they are gone.
    void DestroyFromOutside(Handle h) {
        Native* n = Find(h);
        if (!n)
            return;
        // A control's Destroy goes to its parent with the control's handle; a window hears it
        // itself with lparam 0.
        if (n->parent)
            Send(n->parent, client::system::Message::Destroy, 0, h);
        else
            Send(h, client::system::Message::Destroy, 0, 0);
        calls.push_back("Lost " + std::to_string(h));
        Erase(h);
    }
    // A raw message to a window's procedure.
    void Send(Handle window, std::uint32_t message, std::uint32_t wparam, std::intptr_t lparam) {
        Native* w = Find(window);
        if (!w || !w->dispatch)
            return;
        // A copy, because the handler may destroy the window, erasing its Native and the stored
        // function while it is still running.
        Dispatch dispatch = w->dispatch;
        dispatch(message, wparam, lparam);
    }

    // --- the toolkit -----------------------------------------------------------------------------
    bool Start() override {
        ++starts;
        calls.push_back("Start");
        // Counted and recorded even when it fails.
        return display;
    }
    // A connection that went closes every window at the next pump, each as one destroyed by
    // another program.
    void Pump() override {
        ++pumps;
        if (connected)
            return;
        // Looked up afresh each time, because DestroyFromOutside erases the window; the loop ends
        // when Nth returns 0.
        while (Handle window = Nth("MYWINDOW"))
            DestroyFromOutside(window);
    }
    bool Connected() override { return connected; }
    Handle CreateTopLevel(const std::string& title, std::uint32_t style, int x, int y, int width, int height,
                          Dispatch dispatch) override {
        Native n;
        n.class_name = "MYWINDOW";
        n.style = style;
        n.text = title;
        n.x = x, n.y = y, n.width = width, n.height = height;
        n.dispatch = std::move(dispatch);
        return Add(std::move(n), "CreateWindow " + title);
    }
    Handle CreateControl(Handle parent, const std::string& class_name, std::uint32_t style, int x, int y,
                         int width, int height, int control_id) override {
        // An unknown parent gives handle 0 and records nothing.
        if (!Find(parent))
            return 0;
        Native n;
        n.class_name = class_name;
        n.style = style;
        n.parent = parent;
        n.control_id = control_id;
        n.x = x, n.y = y, n.width = width, n.height = height;
        return Add(std::move(n), "Create " + class_name + " " + std::to_string(control_id));
    }
    void Destroy(Handle h) override {
        // An unknown handle is ignored without being recorded, unlike the calls that go through
        // Live.
        if (!Find(h))
            return;
        calls.push_back("Destroy " + std::to_string(h));
        Erase(h);
    }
    int GetControlId(Handle h) override {
        Native* n = Find(h);
        // Top-level windows, whose parent is 0, and unknown handles give -1.
        return n && n->parent ? n->control_id : -1;
    }
    std::string GetText(Handle h) override {
        Native* n = Find(h);
        // A combo box's text is its selected entry, or empty with no selection; SetText never
        // changes it.
        if (n && n->class_name == "COMBOBOX")
            return n->selection >= 0 ? n->entries[n->selection] : "";
        return n ? n->text : "";
    }
    void SetText(Handle h, const std::string& text) override {
        Native* n = Live(h, "SetText " + text);
        if (!n)
            return;
        if (n->class_name != "COMBOBOX")
            n->text = text;
        // Setting an edit control's text notifies as typing does.
        if (n->class_name == "EDIT")
            Command(h, client::system::Notify::EditUpdate);
    }
    void SetBounds(Handle h, int x, int y, int width, int height) override {
        if (Native* n = Live(h, "SetBounds"))
            n->x = x, n->y = y, n->width = width, n->height = height;
    }
    bool IsEnabled(Handle h) override {
        Native* n = Find(h);
        return n && n->enabled;
    }
    void SetEnabled(Handle h, bool enabled) override {
        if (Native* n = Live(h, "SetEnabled"))
            n->enabled = enabled;
    }
    void Show(Handle h) override {
        if (Native* n = Live(h, "Show"))
            n->shown = true;
    }
    void Raise(Handle h) override {
        if (Native* n = Live(h, "Raise"))
            n->raised = true;
    }
    // Buttons are found by parent and control id rather than by handle.
    bool IsChecked(Handle parent, int control_id) override {
        Native* n = Button(parent, control_id);
        return n && n->checked;
    }
    void SetChecked(Handle parent, int control_id, bool checked) override {
        // Recorded before the lookup and never marked dead, even if no such button exists.
        calls.push_back("SetChecked " + std::to_string(control_id) + (checked ? " 1" : " 0"));
        if (Native* n = Button(parent, control_id))
            n->checked = checked;
    }
    void InsertString(Handle h, int position, const std::string& text) override {
        Native* n = Live(h, "InsertString " + std::to_string(position) + " " + text);
        if (!n)
            return;
        // A negative or out-of-range position appends.
        if (position < 0 || position > int(n->entries.size()))
            position = int(n->entries.size());
        n->entries.insert(n->entries.begin() + position, text);
        // Entries a and b with b selected at 1: inserting at 0 moves the selection to 2, still b;
        // inserting at 2 leaves it at 1.
        if (n->selection >= position)
            ++n->selection;  // the selection stays with its entry
    }
    void DeleteString(Handle h, int index) override {
        Native* n = Live(h, "DeleteString " + std::to_string(index));
        if (!n || index < 0 || index >= int(n->entries.size()))
            return;
        n->entries.erase(n->entries.begin() + index);
        // Removing the selected entry clears the selection; removing an earlier one shifts it
        // down. An out-of-range index is recorded but changes nothing.
        if (n->selection == index)
            n->selection = -1;
        else if (n->selection > index)
            --n->selection;
    }
    void ResetContent(Handle h) override {
        if (Native* n = Live(h, "ResetContent")) {
            n->entries.clear();
            n->selection = -1;
        }
    }
    void SetCurSel(Handle h, int index) override {
        if (Native* n = Live(h, "SetCurSel " + std::to_string(index)))
            n->selection = index >= 0 && index < int(n->entries.size()) ? index : -1;
    }
    int GetCurSel(Handle h) override {
        Native* n = Find(h);
        return n ? n->selection : -1;
    }
    void SetTrackPos(Handle h, int value) override {
        if (Native* n = Live(h, "SetTrackPos " + std::to_string(value)))
            n->pos = Clamp(*n, value);
    }
    int GetTrackPos(Handle h) override { return Get(h, &Native::pos); }
    void SetTrackRangeMin(Handle h, int v) override {
        if (Native* n = Live(h, "SetTrackRangeMin " + std::to_string(v))) {
            n->range_min = v;
            // Narrowing the range pulls pos in: pos 80 with the maximum set to 50 becomes 50.
            n->pos = Clamp(*n, n->pos);
        }
    }
    void SetTrackRangeMax(Handle h, int v) override {
        if (Native* n = Live(h, "SetTrackRangeMax " + std::to_string(v))) {
            n->range_max = v;
            n->pos = Clamp(*n, n->pos);
        }
    }
    int GetTrackRangeMin(Handle h) override { return Get(h, &Native::range_min); }
    int GetTrackRangeMax(Handle h) override { return Get(h, &Native::range_max); }
    void SetThumbLength(Handle h, int v) override {
        if (Native* n = Live(h, "SetThumbLength " + std::to_string(v)))
            n->thumb = v;
    }
    int GetThumbLength(Handle h) override { return Get(h, &Native::thumb); }
    void SetSelStart(Handle h, int v) override {
        if (Native* n = Live(h, "SetSelStart " + std::to_string(v)))
            n->sel_start = v;
    }
    void SetSelEnd(Handle h, int v) override {
        if (Native* n = Live(h, "SetSelEnd " + std::to_string(v)))
            n->sel_end = v;
    }
    int GetSelStart(Handle h) override { return Get(h, &Native::sel_start); }
    int GetSelEnd(Handle h) override { return Get(h, &Native::sel_end); }
    void SetProgressRange(Handle h, int minimum, int maximum) override {
        if (Native* n = Live(h, "SetProgressRange " + std::to_string(minimum) + " " + std::to_string(maximum))) {
            n->range_min = minimum;
            n->range_max = maximum;
            n->pos = Clamp(*n, n->pos);
        }
    }
    int GetProgressRange(Handle h, bool low) override {
        // low picks the minimum, otherwise the maximum.
        return Get(h, low ? &Native::range_min : &Native::range_max);
    }
    void SetProgressPos(Handle h, int value) override {
        if (Native* n = Live(h, "SetProgressPos " + std::to_string(value)))
            n->pos = Clamp(*n, value);
    }
    int GetProgressPos(Handle h) override { return Get(h, &Native::pos); }

private:
    // Starts at 1 and only grows, so 0 stays free as the null handle and handles are never reused.
    Handle next = 1;

    // The native and, for a window, its controls.
    void Erase(Handle h) {
        // Only direct children are removed, and each is appended to destroyed before the window
        // itself.
        for (auto it = natives.begin(); it != natives.end();) {
            if (it->second.parent == h) {
                destroyed.push_back(it->first);
                it = natives.erase(it);
            } else {
                ++it;
            }
        }
        natives.erase(h);
        destroyed.push_back(h);
    }

    Handle Add(Native n, const std::string& call) {
        calls.push_back(call);
        const Handle h = next++;
        natives.emplace(h, std::move(n));
        return h;
    }
    // A call on a handle: recorded with the handle; a dead or null handle is a fault of the caller.
    Native* Live(Handle h, const std::string& call) {
        Native* n = Find(h);
        // The DEAD prefix lets a test find calls made on handles that are gone or null.
        calls.push_back((n ? "" : "DEAD ") + call);
        return n;
    }
    Native* Button(Handle parent, int control_id) {
        for (auto& [h, n] : natives)
            if (parent && n.parent == parent && n.control_id == control_id && n.class_name == "BUTTON")
                return &n;
        return nullptr;
    }
    int Get(Handle h, int Native::*field) {
        Native* n = Find(h);
        // A gone handle reads as 0.
        return n ? n->*field : 0;
    }
    static int Clamp(const Native& n, int v) {
        // The bounds are ordered first: with minimum 100 and maximum 0, a value of 150 clamps to
        // 100.
        const int low = std::min(n.range_min, n.range_max), high = std::max(n.range_min, n.range_max);
        return std::clamp(v, low, high);
    }
};
