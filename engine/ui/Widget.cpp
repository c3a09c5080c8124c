// The widget itself: identity, transform and colour, its text and its binding to the bucket,
// the tree, flags and states with their sounds, focus and hover, the per-frame update and the
// drawing traversal, and the handlers scripts compile onto it. The style application is in
// WidgetStyle.cpp, the sizes and the layout in WidgetLayout.cpp.
//
//   -- identity, transform and colour --   -- the tree --   -- the frame --
//   -- text --   -- flags, states, focus and hover --   -- script handlers --
#include "ui/Widget.h"
#include <boost/python.hpp>
#include <strings.h>
#include <algorithm>
#include <cmath>
#include "IBucket.h"
#include "IFramework.h"
#include "ILocalization.h"
#include "IMaterial.h"
#include "ISoundSystem.h"
#include "IWindow.h"
#include "core/Controller.h"
#include "core/EventHandler.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "foundation/strings.h"

namespace client {

namespace bp = boost::python;

int Widget::update_order_counter = 0;
bool Widget::first_frame_pending = false;

namespace {

// Unsigned, so that the count wraps round instead of overflowing.
std::uint32_t next_uid = 0;

bool SameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bp::object ScriptObject(const Widget* widget) {
    PyObject* self = widget ? widget->GetPyObject() : nullptr;
    return self ? bp::object(bp::handle<>(bp::borrowed(self))) : bp::object();
}

void SetCursor(IWindow::Cursor kind) {
    IClientFramework* framework = GetFramework();
    if (std::shared_ptr<IWindow> window = framework ? framework->GetWindow() : nullptr)
        window->SetCursor(kind);
}

}  // namespace

Widget::Widget(const std::string& id_, const math::Vector2& position_, float width_,
               float height_, float rotation_, const math::Vector2& scale_, math::Color colour_,
               const std::string& text_, std::shared_ptr<const IMaterial> image_)
    : uid(static_cast<int>(next_uid++)) {
    SetId(id_);
    position = math::Vector3(position_.x, position_.y, 0);
    InvalidateTransform(1);
    SetRotation(rotation_);
    scale = math::Vector3(scale_.x, scale_.y, 1);
    InvalidateTransform(4);
    if (colour_ != math::Color(0xFFFFFFFF)) {
        colour = colour_;
        InvalidateTransform(8);
    }
    width = static_cast<int>(width_);
    height = static_cast<int>(height_);
    SetText(text_);
    SetImage(std::move(image_));
}

Widget::~Widget() = default;

void Widget::SetNextUid(std::uint32_t next) { next_uid = next; }

// -- identity, transform and colour -----------------------------------------------------------

void Widget::SetId(const std::string& value) {
    id.clear();
    const std::string number = std::to_string(uid);
    for (char c : value) {
        if (c == '#')
            id += number;
        else
            id += c;
    }
    id_hash = shared::HashString(id.c_str());
}

void Widget::SetPosition(float x, float y) {
    position = math::Vector3(x, y, 0);
    InvalidateTransform(1);
}

void Widget::SetRotation(float degrees) {
    math::Quaternion::RotationYawPitchRoll(rotation, 0, 0, degrees);
    InvalidateTransform(2);
}

void Widget::SetScale(float x, float y) {
    scale = math::Vector3(x, y, 1);
    InvalidateTransform(4);
}

void Widget::SetColor(const math::Color& c) {
    if (c == colour) return;
    colour = c;
    InvalidateTransform(8);
}

void Widget::SetTransparency(float alpha) {
    const math::Color before = colour;
    colour.SetAlpha(alpha < 0 ? 0 : alpha > 1 ? 1 : alpha);
    if (colour != before) InvalidateTransform(8);
}

void Widget::InvalidateTransform(int mask) {
    if (!layout_dirty) {
        for (const std::shared_ptr<Widget>& child : children) child->InvalidateTransform(mask);
        layout_dirty = true;
    }
    auto set = [this](std::uint32_t bit, bool on) {
        transform_mask = on ? (transform_mask | bit) : (transform_mask & ~bit);
    };
    if (mask & 1) set(1, position != math::Vector3(0, 0, 0));
    if (mask & 2) set(2, rotation != math::Quaternion(0, 0, 0, 1));
    if (mask & 4) set(4, scale != math::Vector3(1, 1, 1));
}

void Widget::SetWorldMatrix(const math::Matrix& m) {
    math::Matrix local = m;
    if (Widget* parent = GetParent()) {
        math::Matrix inverse;
        math::Matrix::Invert(inverse, parent->GetWorldMatrix());
        local = inverse * m;
    }
    SetLocalMatrix(local);
}

void Widget::SetLocalMatrix(const math::Matrix& m) {
    const math::Vector3& t = m.GetTranslation();
    position = math::Vector3(t.x, t.y, 0);
    InvalidateTransform(1);
    // The rotation part alone: a scaled matrix read as a rotation gives a wrong angle.
    math::Matrix turn = m;
    for (int row = 0; row < 3; ++row) {
        const float length = std::sqrt(turn(row, 0) * turn(row, 0) + turn(row, 1) * turn(row, 1) +
                                       turn(row, 2) * turn(row, 2));
        if (length > 0)
            for (int column = 0; column < 3; ++column) turn(row, column) /= length;
    }
    math::Quaternion q;
    math::Quaternion::RotationMatrix(q, turn);
    SetRotation(q.GetRoll());
}

const math::Box3& Widget::GetBoundingBox() {
    static const math::Box3 empty;
    return empty;
}

math::Color Widget::GetWorldColor() {
    Widget* parent = GetParent();
    if (HasFlag(Flags::NoColor) || !parent) return colour;
    return colour * parent->GetWorldColor();
}

rect_t Widget::GetIUV() const {
    const float w = image ? float(image->width()) : 1.0f, h = image ? float(image->height()) : 1.0f;
    return {int(uv.min.x * w), int(uv.min.y * h), int(uv.max.x * w), int(uv.max.y * h)};
}

void Widget::SetIUV(const rect_t& r) {
    // An image that reports no pixels counts as one, rather than filling the uv with infinities.
    const float w = image && image->width() > 0 ? float(image->width()) : 1.0f;
    const float h = image && image->height() > 0 ? float(image->height()) : 1.0f;
    uv = math::Box2(r.left / w, r.top / h, r.right / w, r.bottom / h);
    style_dirty = true;
}

void Widget::SetUV(const math::Box2& box) {
    uv = box;
    style_dirty = true;
}

void Widget::SetImage(std::shared_ptr<const IMaterial> material) {
    image = std::move(material);
    style_dirty = true;
}

void Widget::SetWidth(int w) {
    if (w == width) return;
    width = w;
    style_dirty = true;
}

void Widget::SetHeight(int h) {
    if (h == height) return;
    height = h;
    style_dirty = true;
}

void Widget::SetSize(int w, int h) {
    SetWidth(w);
    SetHeight(h);
}

void Widget::SetColumns(int n) {
    columns = n < 2 ? 1 : n;
    style_dirty = true;
}

// -- text -------------------------------------------------------------------------------------

// Registered with the bucket under its template; the bucket calls it once at once and again
// whenever a variable the template names changes. Released, it unregisters itself.
class Widget::TextBinding : public ICallback {
public:
    TextBinding(Widget* widget, std::string pattern, std::shared_ptr<IBucket> bucket)
        : widget(widget), pattern(std::move(pattern)), bucket(std::move(bucket)) {}
    ~TextBinding() override { bucket->RemoveListener(this); }
    void Notify() override {
        widget->text = bucket->Format(pattern);
        widget->style_dirty = true;
    }
    void Listen() { bucket->AddListener(pattern, this); }

private:
    Widget* widget;
    std::string pattern;
    std::shared_ptr<IBucket> bucket;
};

void Widget::SetText(const std::string& value) {
    if (value.empty()) {
        text_binding.reset();
        text.clear();
        style_dirty = true;
        return;
    }
    IClientFramework* framework = GetFramework();
    std::string shown = value;
    if (shown[0] == '*') {
        const std::string key = shown.substr(1);
        std::shared_ptr<ILocalization> texts = framework ? framework->GetLocalization() : nullptr;
        shown = texts ? std::string(texts->GetString(key)) : key;
    }
    std::shared_ptr<IBucket> bucket = framework ? framework->GetBucket() : nullptr;
    if (!bucket) {
        text_binding.reset();
        text = shown;
        style_dirty = true;
        return;
    }
    text_binding = std::make_shared<TextBinding>(this, shown, bucket);
    text_binding->Listen();
}

// -- the tree ---------------------------------------------------------------------------------

void Widget::AddChild(std::shared_ptr<Widget> child) {
    if (!child) return;
    tree_with_python_objects<Widget>::AddChild(child);
    if (child->GetParent() != this) return;  // refused: it would have become its own ancestor
    style_dirty = true;
    if (child->Created.GetHitCount() == 0) child->FireEvent(child->Created, child.get(), true);
    if (HasFlag(Flags::NoUpdate)) child->SetFlag(Flags::NoUpdate, true);
    if (!HasFlag(Flags::Enabled)) child->SetFlag(Flags::Enabled, false);
    child->ParentChanged.Invoke();
}

bool Widget::Detach() {
    return tree_with_python_objects<Widget>::Detach();
}

void Widget::SetParent(Widget* parent) {
    tree_with_python_objects<Widget>::SetParent(parent);
    InvalidateTransform(-1);
}

Widget* Widget::GetWindow() {
    Widget* parent = GetParent();
    if (parent && parent->GetParent() && !HasFlag(Flags::Workspace)) return parent->GetWindow();
    return this;
}

Widget* Widget::GetRoot() {
    Widget* w = this;
    while (w->GetParent()) w = w->GetParent();
    return w;
}

std::shared_ptr<Widget> Widget::FindDescendant(std::uint32_t hash) {
    for (auto it = DepthBegin(); it != DepthEnd(); ++it)
        if ((*it)->id_hash == hash) return *it;
    return nullptr;
}

std::shared_ptr<Widget> Widget::FindEntity(const std::string& name) {
    return FindDescendant(shared::HashString(name.c_str()));
}

bool Widget::Show(const std::string& name) {
    if (name.empty()) {
        SetFlag(Flags::Visible, true);
        return true;
    }
    std::shared_ptr<Widget> found = FindEntity(name);
    if (found) found->SetFlag(Flags::Visible, true);
    return found != nullptr;
}

bool Widget::Hide(const std::string& name) {
    if (name.empty()) {
        SetFlag(Flags::Visible, false);
        return true;
    }
    std::shared_ptr<Widget> found = FindEntity(name);
    if (found) found->SetFlag(Flags::Visible, false);
    return found != nullptr;
}

void Widget::DisposeChildren() {
    for (const std::shared_ptr<Widget>& child : children) child->SetFlag(Flags::Disposed, true);
}

// -- flags, states, focus and hover -----------------------------------------------------------

void Widget::FireEvent(Event& event, Widget* sender, bool e) {
    event.Invoke(ScriptObject(sender), bp::object(e));
}

void Widget::FireEvent(Event& event, Widget* sender, int e) {
    event.Invoke(ScriptObject(sender), bp::object(e));
}

void Widget::SetFlag(std::uint32_t mask, bool value) {
    const bool visible_changes = (mask & Flags::Visible) && HasFlag(Flags::Visible) != value;
    if ((mask & Flags::Enabled) && HasFlag(Flags::Enabled) != value) {
        if (value)
            RemoveState("disabled");
        else
            AddState("disabled");
    }
    if ((mask & Flags::Disposed) && value && !HasFlag(Flags::Disposed))
        FireEvent(Disposed, this, true);
    if (mask & Flags::Hovered) {
        if (value && HasFlag(Flags::Enabled)) {
            Widget* root = GetRoot();
            std::shared_ptr<Widget> self = SharedFromThis();
            if (self) root->InsertHover(self);
            flag_word |= mask;
        } else if (HasFlag(Flags::Hovered)) {
            GetRoot()->hover.candidates.remove_if(
                [this](const std::shared_ptr<Widget>& w) { return w.get() == this; });
            flag_word &= ~mask;
        }
    } else {
        flag_word = value ? (flag_word | mask) : (flag_word & ~mask);
    }
    if (mask & (Flags::Enabled | Flags::NoScissor | Flags::NoUpdate))
        for (const std::shared_ptr<Widget>& child : children) child->SetFlag(mask, value);
    if (visible_changes) FireEvent(VisibleChanged, this, value);
}

void Widget::InsertHover(const std::shared_ptr<Widget>& widget) {
    auto it = hover.candidates.begin();
    while (it != hover.candidates.end() && (*it)->update_order >= widget->update_order) ++it;
    hover.candidates.insert(it, widget);
}

bool Widget::HasState(const std::string& name) const {
    for (const std::string& s : states)
        if (SameName(s, name)) return true;
    return false;
}

namespace {

// The style's sound for a state change, when it has one; only the exact names count.
void PlayStateSound(const std::string& name, const std::shared_ptr<const ISound>& on_click,
                    const std::shared_ptr<const ISound>& on_hover) {
    const std::shared_ptr<const ISound> sound =
        name == "click" ? on_click : name == "hover" ? on_hover : nullptr;
    if (sound) std::const_pointer_cast<ISound>(sound)->Play(1.0f, false);
}

}  // namespace

void Widget::AddState(const std::string& name) {
    if (HasState(name)) return;
    PlayStateSound(name, style.sounds.mousedown, style.sounds.mouseenter);
    states.push_back(name);
    style_dirty = true;
    InvalidateTransform(-1);
}

void Widget::RemoveState(const std::string& name) {
    if (!HasState(name)) return;
    PlayStateSound(name, style.sounds.mouseup, style.sounds.mouseleave);
    states.remove_if([&](const std::string& s) { return SameName(s, name); });
    style_dirty = true;
    InvalidateTransform(-1);
}

void Widget::SetSelected(bool value) {
    if (value)
        GetRoot()->SetSelected(false);
    else
        for (const std::shared_ptr<Widget>& child : children) child->SetSelected(false);
    if (HasFlag(Flags::Selected) == value) return;
    if (value) {
        AddState("focus");
        FireEvent(GotFocus, this, true);
    } else {
        RemoveState("focus");
        FireEvent(LostFocus, this, false);
    }
    SetFlag(Flags::Selected, value);
}

bool Widget::IsHoverExcluded(bool as_ancestor) const {
    if (!hover_ready) return true;
    if (!as_ancestor && HasFlag(Flags::NoHoverSolo)) return true;
    if (HasFlag(Flags::NoHover) || !HasFlag(Flags::Visible)) return true;
    const Widget* parent = GetParent();
    return parent && parent->IsHoverExcluded(true);
}

bool Widget::IsClickable() const {
    return Click.Count() + DoubleClick.Count() + MouseDown.Count() + MouseUp.Count() > 0;
}

bool Widget::IsMouseOver() {
    ApplyStyle(false);
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IClientScene> scene = framework ? framework->GetScene() : nullptr;
    if (!scene) return false;
    math::Vector2 mouse = scene->GetMouse();
    if (HasFlag(Flags::NoCamFrame))
        if (std::shared_ptr<ICamera> camera = scene->GetCamera()) {
            mouse.x += float(camera->GetOffset().x);
            mouse.y += float(camera->GetOffset().y);
        }
    const math::Matrix& world = GetWorldMatrix();
    math::Vector3 p(mouse.x, mouse.y, 0);
    if (transform_mask & (2 | 4)) {
        math::Matrix inverse;
        math::Matrix::Invert(inverse, world);
        p *= inverse;
    } else {
        p.x -= world.GetTranslation().x;
        p.y -= world.GetTranslation().y;
    }
    if (!GetParent() || IsHoverExcluded(false)) return false;
    // The border box: the margins lie outside it.
    const Style& st = style;
    const float left = float(st.margin.left), top = float(st.margin.top);
    const float right = left + float(st.borders.left.width + st.padding.left + GetWidth() +
                                     st.padding.right + st.borders.right.width);
    const float bottom = top + float(st.borders.top.width + st.padding.top + GetHeight() +
                                     st.padding.bottom + st.borders.bottom.width);
    return p.x > left && p.y > top && p.x < right && p.y < bottom;
}

void Widget::UpdateHover() {
    const std::shared_ptr<Widget> old = hover.hovered;
    const std::shared_ptr<Widget> now =
        hover.candidates.empty() ? nullptr : hover.candidates.front();
    if (old != now) {
        const bool root = GetParent() == nullptr;
        if (old) {
            if (root) FireEvent(MouseLeave, old.get(), 0);
            if (!root || !HasFlag(Flags::NoSignals)) old->FireEvent(old->MouseLeave, old.get(), 0);
            old->RemoveState("hover");
            old->RemoveState("click");
            if (old->IsClickable()) SetCursor(IWindow::Arrow);
        }
        if (now) {
            if (root) FireEvent(MouseEnter, now.get(), 0);
            if (!root || !HasFlag(Flags::NoSignals)) now->FireEvent(now->MouseEnter, now.get(), 0);
            if (now->IsClickable()) {
                now->AddState("hover");
                SetCursor(IWindow::Hand);
            }
        }
    }
    hover.hovered = now;
}

// -- the frame --------------------------------------------------------------------------------

void Widget::Animate(float dt) {
    if (xdelay > 0) {
        xdelay -= dt;
        return;
    }
    const float step = dt * updaterate;
    ApplyStyle(false);
    update_order = update_order_counter++;
    hover.candidates.clear();
    // The layout runs here when the transform is dirty, so the surfaces are current when drawn
    // (the hit test would run it too, but only with a scene to test against).
    UpdateTransform();
    SetFlag(Flags::Hovered, IsMouseOver());

    if (!HasFlag(Flags::NoTime)) {
        const float old = time;
        time = old + step;
        for (const TimeHandler& handler : time_handlers) {
            if (handler.time < old || handler.time >= time) continue;
            PyObject* self = GetPyObject();
            if (!self) continue;
            try {
                bp::object(bp::handle<>(bp::borrowed(self))).attr(handler.name.c_str())();
            } catch (const bp::error_already_set&) {
                PrintScriptError();
            }
        }
    }

    children.remove_if([](const std::shared_ptr<Widget>& child) {
        if (!child->HasFlag(Flags::Disposed)) return false;
        child->SetParent(nullptr);
        return true;
    });
    controllers.remove_if([](const std::shared_ptr<Controller>& c) { return c->IsDisposed(); });
    if (!controllers.empty()) {
        // A local stack, since a controller may update another widget that uses its own.
        const std::size_t base = running.size();
        running.insert(running.end(), controllers.begin(), controllers.end());
        const std::size_t end = running.size();
        for (std::size_t i = base; i < end; ++i) running[i]->Update(step);
        running.resize(base);
    }
    if (!children.empty()) {
        // Children dropped by a handler during the walk stay alive until it has passed them.
        const std::size_t base = walking.size();
        walking.insert(walking.end(), children.begin(), children.end());
        const std::size_t end = walking.size();
        for (std::size_t i = base; i < end; ++i) walking[i]->Animate(step);
        walking.resize(base);
    }
    UpdateHover();
    hover_ready = true;
    if (first_frame_pending) Initializing.Invoke();
}

void Widget::RenderTree(IClientScene* scene) {
    if (!scene || !HasFlag(Flags::Visible) || xdelay > 0 || (GetWorldColor().internal >> 24) == 0)
        return;
    if (!HasFlag(Flags::NoRender)) {
        for (const surface::Mesh& laid_out : GetMeshes()) {
            // The render lists read the widget's flags from its surfaces.
            surface::Mesh& mesh = const_cast<surface::Mesh&>(laid_out);
            mesh.flags = static_cast<int>(flag_word);
            scene->Draw(&mesh, nullptr);
        }
    }
    for (const std::shared_ptr<Widget>& child : children) child->RenderTree(scene);
}

// -- script handlers --------------------------------------------------------------------------

bool Widget::CompileHandler(const std::string& name, const std::string& code, bool with_params,
                            bool keywords_only) {
    PyObject* self = GetPyObject();
    if (!self) return false;
    // Errors raise to the calling script (error_already_set), before the handler is added.
    CompileEventHandler(self, name, code, name + " event handler of " + id + " (class " + GetClassName() + ")",
                        with_params && !keywords_only, Py_file_input);
    return true;
}

bool Widget::AddEventHandler(const std::string& name, const std::string& code, bool with_params) {
    return CompileHandler(name, code, with_params, false);
}

bool Widget::AddTimeHandler(float sec, const std::string& code) {
    if (!(sec >= 0)) return false;  // below 0, or not a number
    const double msec = std::trunc(double(sec) * 1000.0);
    if (!std::isfinite(msec) || msec > double(INT32_MAX)) return false;
    const std::string name = "Time_msec" + std::to_string(static_cast<long long>(msec));
    // The update calls time events without arguments, so every time handler, the second for
    // the same millisecond too, takes keywords only.
    if (!CompileHandler(name, code, true, true)) return false;
    // One entry per name: the event already holds every handler of that time, and a second
    // entry would call each of them twice.
    for (const TimeHandler& handler : time_handlers)
        if (handler.name == name) return true;
    time_handlers.push_back({sec, name});
    return true;
}

void Widget::SetTime(float seconds) {
    SetFlag(Flags::NoTime, false);
    time = seconds;
}

bool Widget::AddController(std::shared_ptr<Controller> controller) {
    if (!controller || !controller->AttachWidget(this)) return false;
    controllers.push_back(std::move(controller));
    return true;
}

void Widget::ClearControllers() {
    for (const std::shared_ptr<Controller>& c : controllers) c->Dispose();
}

}  // namespace client
