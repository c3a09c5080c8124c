#include "ui/SysWidget.h"
#include <boost/python.hpp>
#include "core/ScriptSystem.h"
#include "core/ScriptTraversal.h"
#include "IFramework.h"
#include "LogLevel.h"
#include "foundation/framework.h"
#include "foundation/strings.h"
#include "render/TextCharacters.h"

namespace bp = boost::python;

namespace client {
namespace system {

namespace {

// Windows and controls draw their ids from one process-wide counter.
int next_control_id = 0;

}  // namespace

int Widget::PeekNextControlId() {
    return next_control_id;
}

// --- Widget --------------------------------------------------------------------------------------

Widget::Widget(const std::string& class_name, std::uint32_t style)
    : control_id(next_control_id++), class_name(class_name), style(style) {
    SetId("SysWidget#");
}

Widget::~Widget() {
    if (handle)
        GetToolkit().Destroy(handle);
}

void Widget::SetId(const std::string& value) {
    const std::string number = std::to_string(control_id);
    id.clear();
    for (char c : value) {
        if (c == '#')
            id += number;
        else
            id += c;
    }
    id_hash = shared::HashString(id.c_str());
}

std::string Widget::GetText() {
    if (handle)
        text = GetToolkit().GetText(handle);
    return text;
}

void Widget::SetText(const std::string& value) {
    text = value;
    if (handle)
        GetToolkit().SetText(handle, ControlText());
}

std::string Widget::ControlCut(const std::string& whole, const char* what, bool& logged) const {
    if (whole.size() <= MaxControlText)
        return whole;
    // Cut where a character starts: back to the start of one that would reach past the limit.
    // Bytes that are no UTF-8 character (a script's bytes) are one character each, so a run of
    // them is cut at the limit, not stepped back over to nothing.
    std::size_t cut = MaxControlText;
    const char* const end = whole.data() + whole.size();
    for (std::size_t start = cut - 3; start < cut; ++start) {
        if (start + CharacterAt(whole.data() + start, end).length > cut) {
            cut = start;
            break;
        }
    }
    if (!logged) {
        if (IClientFramework* framework = GetFramework())
            framework->Log(LogLevel::Warning, "Control %s: %zu bytes of %s are more than a control shows; it is handed the first %zu",
                           id.c_str(), whole.size(), what, cut);
        logged = true;
    }
    return whole.substr(0, cut);
}

void Widget::SetPosition(const point_t& point) {
    x = point.x;
    y = point.y;
    if (handle)
        GetToolkit().SetBounds(handle, x, y, width, height);
}

void Widget::SetSize(const dim_t& size) {
    width = size.width;
    height = size.height;
    if (handle)
        GetToolkit().SetBounds(handle, x, y, width, height);
}

bool Widget::IsEnabled() {
    if (handle)
        enabled = GetToolkit().IsEnabled(handle);
    return enabled;
}

void Widget::SetEnabled(bool value) {
    enabled = value;
    if (handle)
        GetToolkit().SetEnabled(handle, enabled);
}

void Widget::Create(Handle parent) {
    parent_handle = parent;
    handle = GetToolkit().CreateControl(parent, class_name, style | Style::Child | Style::Visible, x, y,
                                        width, height, control_id);
}

bool Widget::Initialize() {
    NativeToolkit& toolkit = GetToolkit();
    toolkit.Show(handle);
    toolkit.SetText(handle, ControlText());
    toolkit.SetEnabled(handle, enabled);
    return true;
}

void Widget::OnCommand(Handle, std::uint32_t, std::uint16_t, std::intptr_t) {}

void Widget::ReadBack() {
    GetText();
    IsEnabled();
}

int Widget::TraverseScript(visitproc visit, void* arg) {
    if (const int result = Click.Traverse(visit, arg))
        return result;
    if (const int result = Disposed.Traverse(visit, arg))
        return result;
    return VisitScriptOwners(children, visit, arg);
}

void Widget::ClearScript() {
    Click.ReleaseHandlers();
    Disposed.ReleaseHandlers();
}

bp::object Widget::ToPython() {
    if (PyObject* self = GetPyObject())
        return bp::object(bp::handle<>(bp::borrowed(self)));
    return bp::object(shared_from_this());
}

void Widget::Fire(Event& event, const bp::object& e) {
    if (!Py_IsInitialized())
        return;
    // The handlers may drop the last reference to this widget.
    std::shared_ptr<Widget> keep = shared_from_this();
    try {
        event.Invoke(ToPython(), e);
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
}

// --- Window --------------------------------------------------------------------------------------

Window::Window(const std::string& title, const point_t& position, const dim_t& size)
    : Widget("MYWINDOW", kStyle) {
    SetText(title);
    SetPosition(position);
    SetSize(size);
}

Window::~Window() {
    if (!handle)
        return;
    // The controls go with the window; children the scripts still hold keep what they showed
    // last (the user's typing, a radio button another one unchecked), read while they answer.
    for (const auto& child : children)
        if (child->GetParentHandle() == handle)
            child->Lose();
    GetToolkit().Destroy(handle);
    handle = 0;
}

void Window::Show() {
    NativeToolkit& toolkit = GetToolkit();
    if (handle) {
        // Shown before: a second window would leave the first one on screen, unowned.
        toolkit.Show(handle);
        toolkit.Raise(handle);
        return;
    }
    if (!StartToolkit())
        return;
    std::weak_ptr<Widget> weak = weak_from_this();
    handle = toolkit.CreateTopLevel(ControlText(), style, x, y, width, height,
                                    [weak](std::uint32_t message, std::uint32_t wparam, std::intptr_t lparam) {
                                        if (auto self = weak.lock())
                                            static_cast<Window*>(self.get())->WndProc(message, wparam, lparam);
                                    });
    if (!handle)
        return;
    // A copy: creating a control runs no script, but initialising one may (an edit control's
    // text notifies), and a handler may attach more children.
    const std::list<std::shared_ptr<Widget>> created = children;
    for (const auto& child : created)
        child->Create(handle);
    toolkit.Show(handle);
    for (const auto& child : created)
        if (child->GetHandle())
            child->Initialize();
}

void Window::Raise() {
    if (handle)
        GetToolkit().Raise(handle);
}

void Window::Dispose() {
    std::shared_ptr<Widget> keep = shared_from_this();
    Fire(Disposed, bp::object(0));
    disposed = true;
}

std::shared_ptr<Widget> Window::FindChild(const std::string& name) const {
    const std::uint32_t hash = shared::HashString(name.c_str());
    for (const auto& child : children)
        if (child->GetIdHash() == hash && child->GetId() == name)
            return child;
    return nullptr;
}

// Another program destroyed the window (or a part of it went with what held it): the controls
// keep what they showed, answer from their stored state from then on and touch nothing native,
// as children outliving their window do; a later Show makes the window anew. A window gone
// whole is closed as its close box closes it: Disposed fires once, and the script decides.
void Window::OnDestroyed(std::intptr_t control) {
    if (!handle)
        return;
    for (const auto& child : children)
        if (child->GetHandle() && child->GetParentHandle() == handle && (!control || child->GetHandle() == control))
            child->Lose();
    if (control)
        return;
    Lose();
    Dispose();
}

void Window::WndProc(std::uint32_t message, std::uint32_t wparam, std::intptr_t lparam) {
    switch (message) {
    case Message::Close:
        Dispose();
        return;
    case Message::Destroy:
        OnDestroyed(lparam);
        return;
    case Message::Command: {
        // The word carries the low 16 bits of the id only, and ids keep growing with every
        // widget made: the control that sent the command tells its whole id.
        const int id = lparam ? GetToolkit().GetControlId(lparam) : int(wparam & 0xFFFF);
        const int mask = lparam ? -1 : 0xFFFF;
        for (const auto& child : children)
            if ((child->GetControlId() & mask) == id) {
                std::shared_ptr<Widget> keep = child;
                keep->OnCommand(handle, message, std::uint16_t(wparam >> 16), lparam);
                return;
            }
        return;
    }
    case Message::HScroll:
        for (const auto& child : children)
            if (lparam && child->GetHandle() == lparam) {
                std::shared_ptr<Widget> keep = child;
                keep->OnCommand(handle, message, std::uint16_t(wparam & 0xFFFF), lparam);
                return;
            }
        return;
    default:
        return;
    }
}

}  // namespace system
}  // namespace client
