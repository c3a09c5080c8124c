// The widget itself: identity, transform and colour, its text and its binding to the bucket,
// the tree, flags and states with their sounds, focus and hover, the per-frame update and the
// drawing traversal, and the handlers scripts compile onto it. The style application is in
// WidgetStyle.cpp, the sizes and the layout in WidgetLayout.cpp.
//
// Sections:
//   identity, transform and colour
//   text
//   the tree
//   flags, states, focus and hover
//   the frame
//   script handlers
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
#include "core/Bucket.h"
#include "core/Controller.h"
#include "core/ScriptTraversal.h"
#include "core/EventHandler.h"
#include "core/ScriptCallers.h"
#include "core/ScriptRef.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "foundation/math/Scalar.h"
#include "foundation/strings.h"

namespace client {

namespace bp = boost::python;

int Widget::update_order_counter = 0;
bool Widget::first_frame_pending = false;
// Counts start above 0, the mark of an answer never worked out.
std::uint64_t Widget::size_changes = 1;
std::uint64_t Widget::state_changes = 1;
int Widget::size_scopes = 0;
int Widget::sheets_held = 0;
std::uint64_t Widget::placement_changes = 1;
int Widget::selector_marks = 0;
std::uint64_t Widget::tree_changes = 1;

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

// The walks' own stacks: the path from the walk's first widget down to the one it stands on,
// and the children of each widget on it, held so that a handler that drops one mid-walk
// cannot free it under the walk. Shared by all walks; a walk nested in another (a handler
// calling Animate) works above the outer one's entries and leaves them as they were.
struct WalkFrame {
    Widget* widget;
    std::size_t begin, next, end;  // its children in the held list
    float step;                    // the update: the step its children get
    bool fire;                     // flags: its VisibleChanged is due when its subtree is done
};
std::vector<WalkFrame>& WalkPath() {
    static std::vector<WalkFrame> path;
    return path;
}
std::vector<std::shared_ptr<Widget>>& WalkHeld() {
    static std::vector<std::shared_ptr<Widget>> held;
    return held;
}

// Enters a widget: its children are held behind the others and a frame is pushed.
void Enter(Widget* widget, float step = 0, bool fire = false) {
    std::vector<std::shared_ptr<Widget>>& held = WalkHeld();
    const std::size_t begin = held.size();
    held.insert(held.end(), widget->GetChildren().begin(), widget->GetChildren().end());
    WalkPath().push_back(WalkFrame{widget, begin, begin, held.size(), step, fire});
}

// The next child of the innermost widget; null when all have been visited, and then its frame
// is popped into done and its children are let go, as a recursion lets go of its copy of the
// list when it returns.
Widget* Next(WalkFrame& done) {
    std::vector<WalkFrame>& path = WalkPath();
    WalkFrame& top = path.back();
    if (top.next < top.end) return WalkHeld()[top.next++].get();
    done = top;
    path.pop_back();
    // One at a time: a child let go of here may run script code that walks widgets again.
    PopDownTo(WalkHeld(), done.begin);
    return nullptr;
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
    // A script may give any float: past the int range a size stops at its ends.
    width = math::SaturatedInt(width_);
    height = math::SaturatedInt(height_);
    SetText(text_);
    SetImage(std::move(image_));
}

Widget::Widget(const std::string& id_, const math::Vector2& position_, float width_, float height_,
               float rotation_, const std::string& text_, std::shared_ptr<const IMaterial> image_,
               const std::string& stylefilename, const std::string& classes_)
    : Widget(id_, position_, width_, height_, rotation_, math::Vector2(1, 1), math::Color(0xFFFFFFFFu),
             text_, std::move(image_)) {
    // Both only mark the style for the next frame, so nothing here asks for the class name
    // that a script's subclass gives only once the object is whole.
    LoadStyle(stylefilename);
    SetClasses(classes_);
}

Widget::~Widget() {
    BindText(nullptr);
    Controller::ReleaseAll(controllers, this);
    if (sheet) --sheets_held;
    if (selectors_marked) --selector_marks;
    ReleaseChildren([](Widget&) {});
}

void Widget::SetNextUid(std::uint32_t next) { next_uid = next; }

// --- identity, transform and colour --------------------------------------------------------------

void Widget::SetId(const std::string& value) {
    const std::string before = std::move(id);
    id.clear();
    const std::string number = std::to_string(uid);
    for (char c : value) {
        if (c == '#')
            id += number;
        else
            id += c;
    }
    id_hash = shared::HashString(id.c_str());
    // Selectors name ids: a new one restyles the widget like a new class would.
    if (id != before) MarkSelectorsDirty();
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
    StateChanged();
    InvalidateTransform(8);
}

void Widget::SetTransparency(float alpha) {
    const math::Color before = colour;
    colour.SetAlpha(alpha < 0 ? 0 : alpha > 1 ? 1 : alpha);
    if (colour != before) {
        StateChanged();
        InvalidateTransform(8);
    }
}

void Widget::InvalidateTransform(int mask) {
    SetTransformBits(mask);
    if (layout_dirty) return;
    // The first invalidation of a clean widget marks its whole subtree; a widget found dirty
    // already has a dirty subtree, and only its bits are brought up to date.
    layout_dirty = true;
    std::vector<Widget*> pending;
    for (const std::shared_ptr<Widget>& child : children) pending.push_back(child.get());
    while (!pending.empty()) {
        Widget* w = pending.back();
        pending.pop_back();
        w->SetTransformBits(mask);
        if (w->layout_dirty) continue;
        w->layout_dirty = true;
        for (const std::shared_ptr<Widget>& child : w->children) pending.push_back(child.get());
    }
}

void Widget::SetTransformBits(int mask) {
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
    if (colour_at == state_changes) return colour_known;
    // Up to the widget whose colour stands alone (nocolor, or the root) or whose world colour
    // is known, then the products from the top down, as the recursive definition nests them.
    std::vector<Widget*> path;
    math::Color below;
    for (Widget* w = this;;) {
        if (w->colour_at == state_changes) {
            below = w->colour_known;
            break;
        }
        path.push_back(w);
        Widget* parent = w->GetParent();
        if (w->HasFlag(Flags::NoColor) || !parent) {
            below = w->colour;
            path.pop_back();
            w->colour_known = below;
            w->colour_at = state_changes;
            break;
        }
        w = parent;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        below = (*it)->colour * below;
        (*it)->colour_known = below;
        (*it)->colour_at = state_changes;
    }
    return below;
}

rect_t Widget::GetIUV() const {
    const float w = image ? float(image->width()) : 1.0f, h = image ? float(image->height()) : 1.0f;
    return {math::SaturatedInt(uv.min.x * w), math::SaturatedInt(uv.min.y * h), math::SaturatedInt(uv.max.x * w),
            math::SaturatedInt(uv.max.y * h)};
}

void Widget::SetIUV(const rect_t& r) {
    // An image that reports no pixels counts as one, rather than filling the uv with infinities.
    const float w = image && image->width() > 0 ? float(image->width()) : 1.0f;
    const float h = image && image->height() > 0 ? float(image->height()) : 1.0f;
    uv = math::Box2(r.left / w, r.top / h, r.right / w, r.bottom / h);
    MarkStyleDirty();
}

void Widget::SetUV(const math::Box2& box) {
    uv = box;
    MarkStyleDirty();
}

void Widget::SetImage(std::shared_ptr<const IMaterial> material) {
    ReplaceShare(image, std::move(material));
    MarkStyleDirty();
}

void Widget::SetWidth(int w) {
    if (w == width) return;
    width = w;
    MarkStyleDirty();
}

void Widget::SetHeight(int h) {
    if (h == height) return;
    height = h;
    MarkStyleDirty();
}

void Widget::SetSize(int w, int h) {
    SetWidth(w);
    SetHeight(h);
}

void Widget::SetColumns(int n) {
    columns = n < 2 ? 1 : n;
    MarkStyleDirty();
}

// --- text ----------------------------------------------------------------------------------------

// Registered with the bucket under its template, once for each placeholder; the bucket calls
// it once at once and again whenever a variable the template names changes, and it formats
// the template once a change. Released, it unregisters itself.
class Widget::TextBinding : public ICallback, public std::enable_shared_from_this<TextBinding> {
public:
    TextBinding(Widget* widget, std::string pattern, std::shared_ptr<IBucket> bucket)
        : widget(widget), pattern(std::move(pattern)), bucket(std::move(bucket)),
          store(dynamic_cast<const Bucket*>(this->bucket.get())) {}
    ~TextBinding() override { bucket->RemoveListener(this); }
    void Notify() override {
        const std::uint64_t change = store ? store->Stores() : ++notifications;
        if (change == formatted_at) return;  // the same change heard through another placeholder
        formatted_at = change;
        // Formatting runs script code (a value's __str__): it may set the widget's text anew,
        // which lets go of this binding, or set a variable shown here, which formats anew inside.
        const std::shared_ptr<TextBinding> hold = shared_from_this();
        std::string formatted = bucket->Format(pattern);
        if (!widget || formatted_at != change) return;
        // A variable set to what the text already shows needs no new layout.
        if (formatted == widget->text) return;
        widget->text = std::move(formatted);
        widget->MarkStyleDirty();
    }
    void Listen() { bucket->AddListener(pattern, this); }
    void Orphan() { widget = nullptr; }

private:
    Widget* widget;  // null once the widget let go of this binding
    std::string pattern;
    std::shared_ptr<IBucket> bucket;
    const Bucket* store;  // the bucket's own counts, when it is the engine's bucket
    std::uint64_t notifications = 0;
    std::uint64_t formatted_at = ~std::uint64_t(0);
};

void Widget::BindText(std::shared_ptr<TextBinding> binding) {
    if (text_binding) text_binding->Orphan();
    ReplaceShare(text_binding, std::move(binding));
}

void Widget::SetText(const std::string& value) {
    if (value.empty()) {
        BindText(nullptr);
        text.clear();
        MarkStyleDirty();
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
        BindText(nullptr);
        if (shown == text) return;  // the same words again: the layout stands
        text = shown;
        MarkStyleDirty();
        return;
    }
    auto binding = std::make_shared<TextBinding>(this, shown, bucket);
    BindText(binding);
    binding->Listen();
}

// --- the tree ------------------------------------------------------------------------------------

void Widget::AddChild(std::shared_ptr<Widget> child) {
    if (!child) return;
    tree_with_python_objects<Widget>::AddChild(child);
    if (child->GetParent() != this) return;  // refused: it would have become its own ancestor
    MarkStyleDirty();
    if (child->Created.GetHitCount() == 0) child->FireEvent(child->Created, child.get(), true);
    if (HasFlag(Flags::NoUpdate)) child->SetFlag(Flags::NoUpdate, true);
    if (!HasFlag(Flags::Enabled)) child->SetFlag(Flags::Enabled, false);
    child->ParentChanged.Invoke(EventSource{child->GetPyObject()});
}

bool Widget::Detach() {
    return tree_with_python_objects<Widget>::Detach();
}

void Widget::SetParent(Widget* parent) {
    StateChanged();
    SizesChanged();
    // The child lists on both sides change with it.
    ++tree_changes;
    if (Widget* old = GetParent()) old->children_at = tree_changes;
    if (parent) parent->children_at = tree_changes;
    // Everything it took over and every ancestor its selectors found may differ under the new
    // parent: the application that reaches it there restyles its subtree.
    restyle_below = true;
    tree_with_python_objects<Widget>::SetParent(parent);
    InvalidateTransform(-1);
}

Widget* Widget::GetWindow() {
    Widget* w = this;
    for (;;) {
        Widget* parent = w->GetParent();
        if (!parent || !parent->GetParent() || w->HasFlag(Flags::Workspace)) return w;
        w = parent;
    }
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

// The hash only narrows the search: ids can hash alike ("ButtonNo" and "ButtonON"), and the
// widget asked for by name is the one whose id is that name.
std::shared_ptr<Widget> Widget::FindEntity(const std::string& name) {
    const std::uint32_t hash = shared::HashString(name.c_str());
    for (auto it = DepthBegin(); it != DepthEnd(); ++it)
        if ((*it)->id_hash == hash && (*it)->id == name) return *it;
    return nullptr;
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
    // From a copy: each child's Disposed handler may add children, or take them away.
    const std::vector<std::shared_ptr<Widget>> marked(children.begin(), children.end());
    for (const std::shared_ptr<Widget>& child : marked) child->SetFlag(Flags::Disposed, true);
}

// --- flags, states, focus and hover --------------------------------------------------------------

void Widget::FireEvent(Event& event, Widget* sender, bool e) {
    event.Invoke(ScriptObject(sender), bp::object(e));
}

void Widget::FireEvent(Event& event, Widget* sender, int e) {
    event.Invoke(ScriptObject(sender), bp::object(e));
}

void Widget::SetFlag(std::uint32_t mask, bool value) {
    const bool visible_changes = SetOwnFlag(mask, value);
    // Held to its own VisibleChanged: a handler the walk runs may let go of it.
    std::shared_ptr<Widget> self;
    if (mask & (Flags::Enabled | Flags::NoScissor | Flags::NoUpdate)) {
        // The same on the whole subtree, each widget before its children and its VisibleChanged
        // (when the mask holds visible too) after them.
        self = ShareIfOwned();
        const std::size_t base = WalkPath().size();
        Enter(this);
        WalkFrame done{};
        while (WalkPath().size() > base) {
            if (Widget* child = Next(done)) {
                Enter(child, 0, child->SetOwnFlag(mask, value));
            } else if (done.fire) {
                done.widget->FireEvent(done.widget->VisibleChanged, done.widget, value);
            }
        }
    }
    if (visible_changes) FireEvent(VisibleChanged, this, value);
}

bool Widget::SetOwnFlag(std::uint32_t mask, bool value) {
    const std::uint32_t before = flag_word;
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
            if (Widget* root = GetRoot(); root->hover)
                root->DropHoverCandidate(this);
            flag_word &= ~mask;
        }
    } else {
        flag_word = value ? (flag_word | mask) : (flag_word & ~mask);
    }
    if (flag_word != before) {
        StateChanged();
        // Hidden children count nothing in their parent's height.
        if ((flag_word ^ before) & Flags::Visible) SizesChanged();
    }
    return visible_changes;
}

void Widget::DropHoverCandidate(const Widget* widget) {
    // Out of the list first, let go of after: the last share of one may run script code that
    // reaches the list.
    std::list<std::shared_ptr<Widget>> leaving;
    std::list<std::shared_ptr<Widget>>& candidates = hover->candidates;
    for (auto it = candidates.begin(); it != candidates.end();) {
        const auto at = it++;
        if (at->get() == widget) leaving.splice(leaving.end(), candidates, at);
    }
}

void Widget::InsertHover(const std::shared_ptr<Widget>& widget) {
    if (!hover) hover = std::make_unique<HoverList>();
    auto it = hover->candidates.begin();
    while (it != hover->candidates.end() && (*it)->update_order >= widget->update_order) ++it;
    hover->candidates.insert(it, widget);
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
    MarkSelectorsDirty();
    InvalidateTransform(-1);
}

void Widget::RemoveState(const std::string& name) {
    if (!HasState(name)) return;
    PlayStateSound(name, style.sounds.mouseup, style.sounds.mouseleave);
    states.remove_if([&](const std::string& s) { return SameName(s, name); });
    MarkSelectorsDirty();
    InvalidateTransform(-1);
}

void Widget::SetSelected(bool value) {
    // Unselecting goes through the subtree (the whole tree, when selecting), each widget after
    // its children. A LostFocus handler may replace the whole tree: the walk holds the widget
    // it starts from and the one it selects at its end.
    const std::shared_ptr<Widget> self = ShareIfOwned();
    Widget* top = value ? GetRoot() : this;
    const std::shared_ptr<Widget> root = top != this ? top->ShareIfOwned() : nullptr;
    const std::size_t base = WalkPath().size();
    Enter(top);
    WalkFrame done{};
    while (WalkPath().size() > base) {
        if (Widget* child = Next(done))
            Enter(child);
        else
            done.widget->SetOwnSelected(false);
    }
    if (value) SetOwnSelected(true);
}

void Widget::SetOwnSelected(bool value) {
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
    if (!as_ancestor && HasFlag(Flags::NoHoverSolo)) return true;
    return ExcludedAsAncestor();
}

bool Widget::ExcludedAsAncestor() const {
    // Up to the first widget that excludes its subtree or whose answer is known; every widget
    // on the way shares that answer.
    std::vector<const Widget*> path;
    bool excluded = false;
    for (const Widget* w = this; w; w = w->GetParent()) {
        if (w->excluded_at == state_changes) {
            excluded = w->excluded_known;
            break;
        }
        path.push_back(w);
        if (!w->hover_ready || w->HasFlag(Flags::NoHover) || !w->HasFlag(Flags::Visible)) {
            excluded = true;
            break;
        }
    }
    for (const Widget* w : path) {
        w->excluded_known = excluded;
        w->excluded_at = state_changes;
    }
    return excluded;
}

bool Widget::IsClickable() const {
    return Click.Count() + DoubleClick.Count() + MouseDown.Count() + MouseUp.Count() > 0;
}

bool Widget::IsMouseOver() {
    SizeScope scope;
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
    // Added in 64 bits: a sheet may set each of them anywhere in the 32-bit range.
    const Style& st = style;
    const float left = float(st.margin.left), top = float(st.margin.top);
    const float right = left + float(std::int64_t(st.borders.left.width) + st.padding.left +
                                     GetWidth() + st.padding.right + st.borders.right.width);
    const float bottom = top + float(std::int64_t(st.borders.top.width) + st.padding.top +
                                     GetHeight() + st.padding.bottom + st.borders.bottom.width);
    return p.x > left && p.y > top && p.x < right && p.y < bottom;
}

void Widget::UpdateHover() {
    const std::shared_ptr<Widget> old = GetHoveredWidget();
    const std::shared_ptr<Widget> now =
        !hover || hover->candidates.empty() ? nullptr : hover->candidates.front();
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
    if (hover) ReplaceShare(hover->hovered, now);  // without a list, none was hovered and none is
}

// --- the frame -----------------------------------------------------------------------------------

void Widget::Animate(float dt) {
    SizeScope scope;
    // The subtree from the walks' own stack: each widget's own update, then its children's
    // (with its scaled step), then its hover and its Initializing event. A handler may drop the
    // last other reference to the widget the walk starts from (a desktop replaced by one of its
    // widgets' handlers): held, it lives until the walk is done.
    const std::shared_ptr<Widget> self = ShareIfOwned();
    float step = 0;
    if (!AnimateOwn(dt, &step)) return;
    const std::size_t base = WalkPath().size();
    Enter(this, step);
    WalkFrame done{};
    while (WalkPath().size() > base) {
        const float given = WalkPath().back().step;
        if (Widget* child = Next(done)) {
            if (child->AnimateOwn(given, &step)) Enter(child, step);
        } else {
            done.widget->AnimateFinish();
        }
    }
}

bool Widget::AnimateOwn(float dt, float* step_out) {
    if (xdelay > 0) {
        xdelay -= dt;
        return false;
    }
    const float step = dt * updaterate;
    *step_out = step;
    ApplyStyle(false);
    update_order = update_order_counter++;
    if (hover) {
        // Let go of once the list is empty: the last share of one may run script code that
        // hovers widgets anew.
        std::list<std::shared_ptr<Widget>> before;
        before.swap(hover->candidates);
    }
    // The layout runs here when the transform is dirty, so the surfaces are current when drawn
    // (the hit test would run it too, but only with a scene to test against).
    UpdateTransform();
    SetFlag(Flags::Hovered, IsMouseOver());

    if (!HasFlag(Flags::NoTime)) {
        const float old = time;
        time = old + step;
        // By index: a handler may add others, which this walk still reaches.
        for (std::size_t i = 0; time_handlers && i < time_handlers->in_order.size(); ++i) {
            const TimeHandler& handler = time_handlers->in_order[i];
            if (handler.time < old || handler.time >= time) continue;
            PyObject* self = GetPyObject();
            if (!self) continue;
            const std::string name = handler.name;  // the handler may grow the list
            const float handler_time = handler.time;
            const bp::object widget(bp::handle<>(bp::borrowed(self)));
            try {
                // The compiled handler is an event of the script object: fired as the engine
                // fires events, so a failed handler is named with the widget.
                const bp::object handlers = widget.attr(name.c_str());
                bp::extract<Event&> event(handlers);
                if (event.check())
                    event().Invoke(EventSource{self, name.c_str()});
                else
                    handlers();
            } catch (const bp::error_already_set&) {
                NoteScriptCaller("time_handler", {self, name.c_str(), double(handler_time)});
                PrintScriptError();
            }
        }
    }

    // Disposed children are let go of once the list is whole again: the last share of one may
    // free its script object, which may run script code that reaches this list.
    std::vector<std::shared_ptr<Widget>> leaving;
    children.remove_if([&leaving](const std::shared_ptr<Widget>& child) {
        if (!child->HasFlag(Flags::Disposed)) return false;
        child->SetParent(nullptr);
        leaving.push_back(child);
        return true;
    });
    PopDownTo(leaving, 0);
    Controller::DropDisposed(controllers, this);
    if (!controllers.empty()) {
        // A local stack, since a controller may update another widget that uses its own.
        const std::size_t base = running.size();
        running.insert(running.end(), controllers.begin(), controllers.end());
        const std::size_t end = running.size();
        Controller::UpdateEach(running, base, end, step);
        PopDownTo(running, base);
    }
    return true;
}

namespace {

Event Widget::*const kWidgetEvents[] = {
    &Widget::Click,      &Widget::DoubleClick, &Widget::MouseMove,     &Widget::MouseEnter,
    &Widget::MouseLeave, &Widget::MouseDown,   &Widget::MouseUp,       &Widget::GotFocus,
    &Widget::LostFocus,  &Widget::ParentChanged, &Widget::VisibleChanged, &Widget::KeyDown,
    &Widget::KeyUp,      &Widget::Created,     &Widget::Initializing,  &Widget::Disposed};

}  // namespace

int Widget::TraverseScript(visitproc visit, void* arg) {
    for (Event Widget::*event : kWidgetEvents)
        if (const int result = (this->*event).Traverse(visit, arg))
            return result;
    if (const int result = VisitScriptOwners(children, visit, arg))
        return result;
    return VisitScriptOwners(controllers, visit, arg);
}

void Widget::ClearScript() {
    for (Event Widget::*event : kWidgetEvents)
        (this->*event).ReleaseHandlers();
}

void Widget::AnimateFinish() {
    UpdateHover();
    if (!hover_ready) {
        hover_ready = true;
        StateChanged();
    }
    if (first_frame_pending) Initializing.Invoke(EventSource{GetPyObject()});
}

void Widget::RenderTree(IClientScene* scene) {
    if (!scene) return;
    // Parents before their children, earlier siblings before later ones, from a stack of its
    // own; nothing drawn runs a script, so the tree holds still and each child's world colour
    // comes from its parent's.
    struct Pending {
        Widget* widget;
        math::Color world;
    };
    std::vector<Pending> pending{{this, GetWorldColor()}};
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        Widget* w = at.widget;
        if (!w->HasFlag(Flags::Visible) || w->xdelay > 0 || (at.world.internal >> 24) == 0)
            continue;
        if (!w->HasFlag(Flags::NoRender)) {
            for (const surface::Mesh& laid_out : w->GetMeshes()) {
                // The render lists read the widget's flags from its surfaces.
                surface::Mesh& mesh = const_cast<surface::Mesh&>(laid_out);
                mesh.flags = static_cast<int>(w->flag_word);
                scene->Draw(&mesh, nullptr);
            }
        }
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            Widget* child = it->get();
            const math::Color world =
                child->HasFlag(Flags::NoColor) ? child->colour : child->colour * at.world;
            pending.push_back({child, world});
        }
    }
}

// --- script handlers -----------------------------------------------------------------------------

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
    if (!time_handlers) time_handlers = std::make_unique<TimeHandlers>();
    if (time_handlers->msecs.insert(static_cast<std::int64_t>(msec)).second)
        time_handlers->in_order.push_back({sec, name});
    return true;
}

const std::vector<Widget::TimeHandler>& Widget::GetTimeHandlers() const {
    static const std::vector<TimeHandler> none;
    return time_handlers ? time_handlers->in_order : none;
}

void Widget::SetTime(float seconds) {
    SetFlag(Flags::NoTime, false);
    time = seconds;
}

bool Widget::AddController(std::shared_ptr<Controller> controller) {
    if (!controller || !controller->AttachWidget(this)) return false;
    controllers.push_back(std::move(controller));
    controllers.back()->HeldBy(this, true);
    return true;
}

void Widget::ClearControllers() {
    for (const std::shared_ptr<Controller>& c : controllers) c->Dispose();
}

}  // namespace client
