// Native tool windows for editors and debug panels: the base of every native widget and the
// top-level window that owns the controls. A widget keeps its text, bounds, state and id while
// no native object exists; a window's Show creates the window and its direct children through
// the toolkit (NativeToolkit.h). From then on setters store and reach the live control, and the
// getters the controls refresh read it back. Notifications come back through the window's
// dispatch as (message, wparam, lparam) and become script events.
//
// Every widget is owned through std::shared_ptr; a widget made by a script remembers its
// Python object, so children, senders and lookups give the script back its own objects.
#pragma once
#include <Python.h>
#include <boost/python/object.hpp>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include "IObject.h"
#include "core/Event.h"
#include "types.h"
#include "ui/NativeToolkit.h"

namespace client {
namespace system {

class Widget : public IObject, public std::enable_shared_from_this<Widget> {
public:
    Event Click;     // buttons and radio buttons
    Event Disposed;  // Window::Dispose and the close box

    Widget(const std::string& class_name, std::uint32_t style);
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // The script objects the widget holds for scripts (its events' handlers, the children
    // scripts made), for the cycle collector (core/ScriptTraversal.h); a control with events
    // of its own adds them.
    virtual int TraverseScript(visitproc visit, void* arg);
    virtual void ClearScript();

    // Makes the live control inside the parent window.
    virtual void Create(Handle parent);
    // Sends the stored state to the control just created and shows it.
    virtual bool Initialize();
    // A notification of the control, from its window's dispatch.
    virtual void OnCommand(Handle window, std::uint32_t message, std::uint16_t code, std::intptr_t lparam);
    // Reads what the live control shows into the stored fields, as the getters do: the control
    // is about to go, and the stored state is what the widget answers with from then on.
    virtual void ReadBack();
    // The script object of a widget a script made; null for one made in C++.
    virtual PyObject* GetPyObject() const { return nullptr; }
    // The widget as scripts see it (its own script object when it has one).
    boost::python::object ToPython();

    const std::string& GetId() const { return id; }
    void SetId(const std::string& text);  // every "#" becomes the control id
    std::uint32_t GetIdHash() const { return id_hash; }
    std::string GetText();
    void SetText(const std::string& text);
    // The most bytes of text a control is handed, what an edit box holds: a control lays its
    // whole text out at once, and a label of ten million characters takes minutes and a
    // gigabyte. The script's text is kept whole until the control reads back what it shows.
    static constexpr std::size_t MaxControlText = 65535;
    point_t GetPosition() const { return {x, y}; }
    void SetPosition(const point_t& point);
    dim_t GetSize() const { return {width, height}; }
    void SetSize(const dim_t& size);
    bool IsEnabled();
    void SetEnabled(bool enabled);
    bool IsDisposed() const { return disposed; }

    // Appends the child; only a window's own children become controls.
    void AddChild(std::shared_ptr<Widget> child) { children.push_back(std::move(child)); }
    const std::list<std::shared_ptr<Widget>>& GetChildren() const { return children; }
    Handle GetHandle() const { return handle; }
    Handle GetParentHandle() const { return parent_handle; }
    int GetControlId() const { return control_id; }
    const std::string& GetClassName() const { return class_name; }
    std::uint32_t GetStyle() const { return style; }

    // Its window is gone, and the control with it: keep the stored state, touch nothing native.
    void ForgetHandle() { handle = 0; parent_handle = 0; }
    // The control goes without us (its window was destroyed by another program): it keeps
    // what it showed last, read back while it still answers.
    void Lose() {
        ReadBack();
        ForgetHandle();
    }

    // The next control id handed out (tests read it).
    static int PeekNextControlId();

protected:
    // The start of the text that the control is handed, cut at a character's first byte; a
    // longer text says so once.
    std::string ControlText() { return ControlCut(text, "text", text_cut_logged); }
    // The start of `whole` that the control is handed, as ControlText; the first cut that
    // `logged` has not seen says so, naming the control and what was cut.
    std::string ControlCut(const std::string& whole, const char* what, bool& logged) const;
    void SetStyleBit(std::uint32_t bit, bool on) { style = on ? style | bit : style & ~bit; }
    bool HasStyleBit(std::uint32_t bit) const { return (style & bit) != 0; }
    // Fires an event with this widget as sender; handler errors are printed, never raised.
    void Fire(Event& event, const boost::python::object& e);

    std::string text;
    int x = 100, y = 100;
    int width = 100, height = 100;
    bool enabled = true;
    bool disposed = false;
    bool text_cut_logged = false;  // the text passed MaxControlText, and a line said so
    std::list<std::shared_ptr<Widget>> children;
    int control_id;
    std::string class_name;
    std::uint32_t id_hash = 0;
    std::string id;
    Handle handle = 0;
    Handle parent_handle = 0;
    std::uint32_t style;
};

class Window : public Widget {
public:
    static constexpr std::uint32_t kStyle = 0x80C80000;  // popup, caption, system menu

    Window(const std::string& title, const point_t& position, const dim_t& size);
    ~Window() override;

    void Create(Handle) override {}  // a window is not anybody's child

    // Creates the window and its children and shows it without focus; a live window is
    // shown and raised instead. Without a display nothing is shown.
    void Show();
    void Raise();
    // Fires Disposed (e = 0) and marks the window disposed; the window stays on screen.
    void Dispose();
    // The first child whose id is name (the hash only narrows the search: ids can hash alike);
    // empty when none.
    std::shared_ptr<Widget> FindChild(const std::string& name) const;

    // The window procedure: the close box, a destruction by someone else and the children's
    // notifications.
    void WndProc(std::uint32_t message, std::uint32_t wparam, std::intptr_t lparam);

private:
    // The control, or with 0 the window and all its controls, went without us.
    void OnDestroyed(std::intptr_t control);
};

}  // namespace system
}  // namespace client
