// The entity: construction, identifier, transform and colour, flags, the tree, the per-frame
// update, hover, the render and debug traversals and events.
//
// Sections:
//   distribution
//   construction
//   identifier, transform, colour
//   flags
//   tree
//   per-frame update
//   hover
//   render and debug traversals
//   events
#include "core/Entity.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>
#include "IWindow.h"
#include "core/Controller.h"
#include "core/EventHandler.h"
#include "core/ScriptRef.h"
#include "core/ScriptSystem.h"
#include "core/ScriptTraversal.h"
#include "foundation/framework.h"
#include "foundation/math/Scalar.h"
#include "foundation/strings.h"

namespace bp = boost::python;

namespace client {

bool Entity::background_pass = false;
bool Entity::new_scene = false;

namespace {

// Unsigned, so that running past the largest number wraps to the smallest instead of
// overflowing a signed counter.
std::uint32_t next_uid = 0;
int live_count = 0;

int TakeUid() {
    std::uint32_t u = next_uid++;
    return u <= static_cast<std::uint32_t>(INT_MAX) ? static_cast<int>(u)
                                                    : static_cast<int>(u - 0x80000000u) + INT_MIN;
}

const math::Box3 kEmptyBox;

// The rotation of a matrix whose rows may carry a scale: the rows are made unit length first,
// so a scaled matrix gives its true rotation and a degenerate one never a NaN.
math::Quaternion RotationOf(const math::Matrix& m) {
    math::Matrix r = m;
    for (int i = 0; i < 3; ++i) {
        math::Vector3 row(r(i, 0), r(i, 1), r(i, 2));
        math::Vector3::Normalize(row, row);
        r(i, 0) = row.x;
        r(i, 1) = row.y;
        r(i, 2) = row.z;
    }
    math::Quaternion q = r.GetRotation();
    if (std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w))
        return math::Quaternion();
    return q;
}

std::shared_ptr<IClientScene> CurrentScene() {
    IClientFramework* framework = GetFramework();
    return framework ? framework->GetScene() : nullptr;
}

std::shared_ptr<ICamera> CurrentCamera() {
    std::shared_ptr<IClientScene> scene = CurrentScene();
    return scene ? scene->GetCamera() : nullptr;
}

// The per-frame walks run over copies of the children and controller lists, so hooks and
// handlers may change the tree meanwhile. The copies live on these two stacks, which grow to
// the largest frame once and are then reused: a frame allocates nothing.
std::vector<std::shared_ptr<Entity>>& ChildStack() {
    static std::vector<std::shared_ptr<Entity>> stack;
    return stack;
}
// The script objects of the held children, in step with ChildStack.
std::vector<ScriptRef>& ChildScriptStack() {
    static std::vector<ScriptRef> stack;
    return stack;
}
}  // namespace

// --- distribution --------------------------------------------------------------------------------

void Entity::DistributionCategory::Set(const std::string& option, float weight) {
    options[option] = weight < 0 ? 0 : (weight > 1 ? 1 : weight);
}

const std::string& Entity::DistributionCategory::Top() const {
    if (options.empty())
        throw std::runtime_error("Distribution category is empty.");
    auto best = options.begin();
    for (auto it = options.begin(); it != options.end(); ++it)
        if (it->second > best->second)
            best = it;
    return best->first;
}

void Entity::Distribution::Select(const std::string& category, const std::string& option) {
    DistributionCategory& c = categories[category];
    for (auto& entry : c.options)
        entry.second = 0;
    c.options[option] = 1.0f;
    if (change_hook)
        change_hook();
}

// --- construction --------------------------------------------------------------------------------

Entity::Entity(const std::string& id_, const math::Vector3& position_,
               const math::Quaternion& rotation_, const math::Vector3& scale_, math::Color color_)
    : vars(this), uid(TakeUid()) {
    SetId(id_);
    position = position_;
    InvalidateTransform(HasPosition);
    rotation = rotation_;
    InvalidateTransform(HasRotation);
    scale = scale_;
    InvalidateTransform(HasScale);
    color = color_;
    NotifyColorChanged();
    replication.Register(&Entity::id)
        .Register(&Entity::position)
        .Register(&Entity::rotation)
        .Register(&Entity::scale)
        .Register(&Entity::color);
    ++live_count;
}

Entity::~Entity() {
    Controller::ReleaseAll(controllers, this);
    --live_count;
}

int Entity::GetLiveCount() { return live_count; }

void Entity::SetNextUid(int value) { next_uid = static_cast<std::uint32_t>(value); }

// --- identifier, transform, colour ---------------------------------------------------------------

void Entity::SetId(const std::string& text) {
    const std::string number = std::to_string(uid);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '#')
            out += number;
        else
            out += c;
    }
    id = out;
    id_hash = shared::HashString(id.c_str());
}

const math::Box3& Entity::GetBoundingBox() { return kEmptyBox; }

void Entity::SetPosition(const math::Vector3& v) {
    position = v;
    InvalidateTransform(HasPosition);
}

void Entity::SetRotation(const math::Quaternion& q) {
    rotation = q;
    InvalidateTransform(HasRotation);
}

void Entity::SetScale(const math::Vector3& v) {
    scale = v;
    InvalidateTransform(HasScale);
}

void Entity::SetColor(const math::Color& c) {
    color = c;
    NotifyColorChanged();
}

float Entity::GetTransparency() const {
    return static_cast<float>(color.internal >> 24) * math::Color::kByteToFloat;
}

void Entity::SetTransparency(float x) {
    color.SetAlpha(x);
    NotifyColorChanged();
}

void Entity::SetTeam(int t) {
    if (team_hook)
        team_hook(t);
    team = t;
}

void Entity::InvalidateTransform(int mask) {
    // Every descendant of a dirty entity is dirty already: the walk stops there.
    if (!dirty) {
        for (const std::shared_ptr<Entity>& child : children)
            child->InvalidateTransform(mask);
        dirty = true;
    }
    auto set = [&](std::uint32_t bit, bool differs) {
        transform_mask = differs ? (transform_mask | bit) : (transform_mask & ~bit);
    };
    if (mask & HasPosition)
        set(HasPosition, position != math::Vector3(0, 0, 0));
    if (mask & HasRotation)
        set(HasRotation, rotation != math::Quaternion(0, 0, 0, 1));
    if (mask & HasScale)
        set(HasScale, scale != math::Vector3(1, 1, 1));
}

void Entity::UpdateWorldTransform(bool recurse) {
    dirty = false;
    if (transform_mask & HasRotation)
        math::Matrix::RotationQuaternion(local_matrix, rotation);
    else
        local_matrix = math::Matrix();
    if (transform_mask & HasScale) {
        for (int column = 0; column < 3; ++column) {
            local_matrix(0, column) *= scale.x;
            local_matrix(1, column) *= scale.y;
            local_matrix(2, column) *= scale.z;
        }
    }
    if (transform_mask & HasPosition)
        local_matrix.SetTranslation(position);

    Entity* p = GetParent();
    if (!p) {
        world_matrix = local_matrix;
    } else if (!(flag_word & (Flags::NoRotation | Flags::NoPosition | Flags::NoScale))) {
        math::Matrix::Multiply(world_matrix, p->GetWorldMatrix(), local_matrix);
    } else {
        // Each flag takes one factor out of the parent's matrix, by pre-multiplying its inverse.
        math::Matrix b = p->GetWorldMatrix();
        math::Matrix factor, inverse;
        if (flag_word & Flags::NoRotation) {
            factor = math::Matrix(RotationOf(b));
            b *= math::Matrix::Invert(inverse, factor);
        }
        if (flag_word & Flags::NoPosition) {
            math::Matrix::Translation(factor, b.GetTranslation());
            b *= math::Matrix::Invert(inverse, factor);
        }
        if (flag_word & Flags::NoScale) {
            math::Matrix::Scaling(factor, b.GetScale());
            b *= math::Matrix::Invert(inverse, factor);
        }
        math::Matrix::Multiply(world_matrix, b, local_matrix);
    }
    if (transform_hook)
        transform_hook();
    if (recurse)
        for (const std::shared_ptr<Entity>& child : children)
            child->UpdateWorldTransform(true);
}

bool Entity::RefreshTransform() {
    if (!dirty)
        return false;
    if (Entity* p = GetParent())
        p->RefreshTransform();
    UpdateWorldTransform(false);
    return true;
}

const math::Matrix& Entity::GetWorldMatrix() {
    if (dirty)
        RefreshTransform();
    return world_matrix;
}

const math::Matrix& Entity::GetLocalMatrix() {
    if (dirty)
        RefreshTransform();
    return local_matrix;
}

void Entity::SetWorldMatrix(const math::Matrix& m) {
    math::Matrix local = m;
    if (Entity* p = GetParent()) {
        math::Matrix inverse;
        math::Matrix::Invert(inverse, p->GetWorldMatrix());
        math::Matrix::Multiply(local, inverse, m);
    }
    SetLocalMatrix(local);
}

void Entity::SetLocalMatrix(const math::Matrix& m) {
    position = m.GetTranslation();
    InvalidateTransform(HasPosition);
    rotation = RotationOf(m);
    InvalidateTransform(HasRotation);
}

math::Color Entity::GetWorldColor() {
    Entity* p = GetParent();
    if (!p || (flag_word & Flags::NoColor))
        return color;
    return color * p->GetWorldColor();
}

void Entity::NotifyColorChanged() {
    if (color_hook)
        color_hook();
    for (const std::shared_ptr<Entity>& child : children)
        child->NotifyColorChanged();
}

bool Entity::Intersect(const math::Line& ray) {
    if (!intersect_hook)
        return false;
    math::Matrix inverse;
    math::Matrix::Invert(inverse, GetWorldMatrix());
    math::Line local;
    math::Line::Multiply(local, ray, inverse);
    return intersect_hook(local);
}

// --- flags ---------------------------------------------------------------------------------------

void Entity::SetFlag(std::uint32_t mask, bool value) {
    const std::uint32_t before = flag_word;
    const bool visibility_changes = (mask & Flags::Visible) && HasFlag(Flags::Visible) != value;
    if ((mask & Flags::Disposed) && value && !HasFlag(Flags::Disposed))
        FireEvent(this->Disposed, this, true);  // the handlers still see the flag clear
    if (mask & Flags::Hovered) {
        if (value && HasFlag(Flags::Enabled)) {
            Entity* parent = GetParent();
            Entity* root = parent ? parent->GetRoot() : this;
            root->InsertHover(SharedFromThis());
            flag_word |= mask;
        } else if (HasFlag(Flags::Hovered)) {
            Entity* parent = GetParent();
            Entity* root = parent ? parent->GetRoot() : this;
            root->hover_list.remove_if(
                [this](const std::shared_ptr<Entity>& e) { return e.get() == this; });
            flag_word &= ~mask;
        }
    } else if (value) {
        if ((mask & Flags::Disposed) && GetParent())
            GetParent()->disposed_children = true;
        flag_word |= mask;
    } else {
        flag_word &= ~mask;
    }
    // The cached world matrix depends on these three: a change makes it stale, here and below.
    const std::uint32_t parent_parts = Flags::NoRotation | Flags::NoPosition | Flags::NoScale;
    if ((flag_word & parent_parts) != (before & parent_parts))
        InvalidateTransform(0);
    if (mask & (Flags::Enabled | Flags::NoScissor | Flags::NoUpdate))
        for (const std::shared_ptr<Entity>& child : children)
            child->SetFlag(mask, value);
    if (visibility_changes)
        FireEvent(VisibleChanged, this, value);
}

// --- tree ----------------------------------------------------------------------------------------

bool Entity::Qualifies(ListKind kind) const {
    switch (kind) {
    case RenderList:
        return render_hook || !render_children.empty();
    case DebugList:
        return debug_hook || !debug_children.empty();
    case UpdateList:
        return update_hook || intersect_hook || !update_children.empty() || !controllers.empty();
    }
    return false;
}

EntityList& Entity::List(ListKind kind) {
    switch (kind) {
    case RenderList:
        return render_children;
    case DebugList:
        return debug_children;
    case UpdateList:
        break;
    }
    return update_children;
}

// Makes this entity reachable for the kind from the root: appends it to its parent's list,
// the parent to the grandparent's, up to the first ancestor that already lists its child.
void Entity::Link(ListKind kind) {
    if (!Qualifies(kind))
        return;
    Entity* v = this;
    for (Entity* p = GetParent(); p; p = p->GetParent()) {
        if (v->listed[kind])
            break;
        p->List(kind).push_back(v);
        v->listed[kind] = true;
        v = p;
    }
}

// Takes this entity out of its parent's list of the kind, and each ancestor out of its own
// parent's list while it no longer has anything of that kind below it.
void Entity::Unlink(ListKind kind) {
    if (!Qualifies(kind))
        return;
    Entity* v = this;
    for (Entity* p = GetParent(); p && v->listed[kind]; p = p->GetParent()) {
        if (v != this && v->Qualifies(kind))
            break;
        p->List(kind).remove(v);
        v->listed[kind] = false;
        v = p;
    }
}

void Entity::UnlinkAll() {
    Unlink(RenderList);
    Unlink(DebugList);
    Unlink(UpdateList);
}

void Entity::SetParent(Entity* parent) {
    tree_with_python_objects<Entity>::SetParent(parent);
    InvalidateTransform(AllParts);
}

void Entity::AddChild(std::shared_ptr<Entity> child) {
    if (!child)
        return;
    tree_with_python_objects<Entity>::AddChild(child);
    if (child->GetParent() != this)
        return;  // refused: the child is this entity or one of its ancestors
    if (child->HasFlag(Flags::Disposed))
        disposed_children = true;
    child->Link(RenderList);
    child->Link(DebugList);
    child->Link(UpdateList);
    if (child->Created.GetHitCount() == 0)
        FireEvent(child->Created, child.get(), true);
    if (HasFlag(Flags::NoUpdate))
        child->SetFlag(Flags::NoUpdate, true);
    if (!HasFlag(Flags::Enabled))
        child->SetFlag(Flags::Enabled, false);
    FireEvent(child->ParentChanged);
}

bool Entity::Detach() {
    UnlinkAll();
    return tree_with_python_objects<Entity>::Detach();
}

Entity* Entity::GetRoot() {
    Entity* e = this;
    while (Entity* p = e->GetParent())
        e = p;
    return e;
}

std::shared_ptr<Entity> Entity::FindEntity(const std::string& text) {
    return FindEntityByHash(shared::HashString(text.c_str()));
}

std::shared_ptr<Entity> Entity::FindEntityByHash(std::uint32_t hash) {
    for (DepthIterator it = DepthBegin(), end = DepthEnd(); it != end; ++it)
        if ((*it)->id_hash == hash)
            return *it;
    return nullptr;
}

bool Entity::Show(const std::string& text) {
    if (text.empty()) {
        SetFlag(Flags::Visible, true);
        return true;
    }
    std::shared_ptr<Entity> found = FindEntity(text);
    if (!found)
        return false;
    found->SetFlag(Flags::Visible, true);
    return true;
}

bool Entity::Hide(const std::string& text) {
    if (text.empty()) {
        SetFlag(Flags::Visible, false);
        return true;
    }
    std::shared_ptr<Entity> found = FindEntity(text);
    if (!found)
        return false;
    found->SetFlag(Flags::Visible, false);
    return true;
}

void Entity::Clear() {
    // Disposed handlers may change the children: walk a copy.
    std::vector<std::shared_ptr<Entity>> copy(children.begin(), children.end());
    for (const std::shared_ptr<Entity>& child : copy)
        child->SetFlag(Flags::Disposed, true);
}

bool Entity::AttachController(std::shared_ptr<Controller> controller) {
    if (!controller || !controller->AttachEntity(this))
        return false;
    const bool qualified = Qualifies(UpdateList);
    controllers.push_back(std::move(controller));
    controllers.back()->HeldBy(this, true);
    if (!qualified && GetParent())
        Link(UpdateList);
    return true;
}

void Entity::ClearControllers() {
    for (const std::shared_ptr<Controller>& c : controllers)
        c->Dispose();
}

void Entity::AddTrigger(std::shared_ptr<Entity> entity) {
    if (entity)
        triggers[entity] = false;
}

bool Entity::IsPaused() const {
    if (HasFlag(Flags::NoPause))
        return false;
    std::shared_ptr<IClientScene> scene = CurrentScene();
    return scene && scene->IsPaused();
}

bool Entity::HasClickHandlers() const {
    // Asked of every entity with a pick hook every frame: while no event anywhere has gained
    // a handler since these four had none, they still have none, and are not read again.
    const std::uint64_t now = Event::Growth();
    if (no_click_handlers_at == now)
        return false;
    const bool any = Click.Count() + DoubleClick.Count() + MouseDown.Count() + MouseUp.Count() > 0;
    no_click_handlers_at = any ? 0 : now;
    return any;
}

bool Entity::IsHoverBlocked(bool from_child) const {
    if ((!from_child && HasFlag(Flags::NoHoverSolo)) || HasFlag(Flags::NoHover) || !HasFlag(Flags::Visible))
        return true;
    const Entity* p = GetParent();
    return p && p->IsHoverBlocked(true);
}

// --- per-frame update ----------------------------------------------------------------------------

void Entity::Animate(float dt) {
    if (xdelay > 0) {
        xdelay -= dt;
        return;
    }
    const float step = dt * updaterate;
    // Emptying what is empty, or zeroing what is zero, would only dirty a cache line of every
    // entity every frame.
    if (!hover_list.empty())
        hover_list.clear();
    if (update_hook && !HasFlag(Flags::NoUpdate))
        update_hook(step);
    static const math::Vector3 origin(0, 0, 0);
    if (!math::SameBits(hit_point, origin))
        hit_point = origin;
    HoverTest();
    if (!triggers.empty())
        RunTriggers();
    RemoveDisposedChildren();
    // While the controllers run, nothing takes one out of the list: the disposed leave at the
    // next update that is not nested in their walk.
    if (!running_controllers)
        Controller::DropDisposed(controllers, this);

    if (!controllers.empty() && !IsPaused()) {
        // The list is walked in place, up to the controller that was last when the walk began:
        // those attached meanwhile wait for the next update (they may move the list, which
        // the walk reaches anew for each).
        struct Running {
            bool& flag;
            const bool before;
            explicit Running(bool& f) : flag(f), before(f) { flag = true; }
            ~Running() { flag = before; }
        } running(running_controllers);
        Controller::UpdateEach(controllers, 0, controllers.size(), step);
    }

    if (!update_children.empty()) {
        // A child dropped by a handler during the walk is kept alive until the walk has passed.
        // Its script object is held too: the child's tweens and handlers write through it.
        std::vector<std::shared_ptr<Entity>>& stack = ChildStack();
        std::vector<ScriptRef>& scripts = ChildScriptStack();
        const std::size_t base = stack.size(), script_base = scripts.size();
        for (Entity* child : update_children) {
            stack.push_back(child->Hold());
            scripts.emplace_back(child->GetPyObject());
        }
        const std::size_t end = stack.size();
        for (std::size_t i = base; i < end; ++i)
            if (stack[i])
                stack[i]->Animate(step);
        PopDownTo(stack, base);
        PopDownTo(scripts, script_base);
    }

    if (!Qualifies(UpdateList)) {
        Entity* v = this;
        for (Entity* p = GetParent(); p && v->listed[UpdateList]; p = p->GetParent()) {
            p->update_children.remove(v);
            v->listed[UpdateList] = false;
            if (p->Qualifies(UpdateList))
                break;
            v = p;
        }
    }
    UpdateHover();
    if (new_scene)
        FireEvent(Initializing);
}

void Entity::HoverTest() {
    // The hook is tested first: it lives in the entity, the handler counts behind pointers.
    if (intersect_hook && HasClickHandlers() && !IsHoverBlocked(false)) {
        // Without a scene or camera there is no mouse ray: nothing is hovered.
        if (std::shared_ptr<ICamera> camera = CurrentCamera()) {
            SetFlag(Flags::Hovered, Intersect(camera->GetMouseRay()));
            return;
        }
    }
    SetFlag(Flags::Hovered, false);
}

void Entity::RunTriggers() {
    math::Matrix inverse;
    math::Matrix::Invert(inverse, GetWorldMatrix());
    for (auto& entry : triggers) {
        math::Vector3 p;
        math::Vector3::Multiply(p, entry.first->GetWorldMatrix().GetTranslation(), inverse);
        const bool now = math::Box3::Contains(GetBoundingBox(), p);
        if (now && !entry.second)
            FireEvent(TriggerEnter, this, entry.first.get());
        else if (!now && entry.second)
            FireEvent(TriggerLeave, this, entry.first.get());
        entry.second = now;
    }
}

void Entity::RemoveDisposedChildren() {
    if (!TakeDisposedChildren())
        return;
    // The leaving children are let go of after the walk: the release of one may run script
    // code (its script object going), which may change the list.
    container leaving;
    for (auto it = children.begin(); it != children.end();) {
        Entity* child = it->get();
        if (child->HasFlag(Flags::Disposed)) {
            // The child is not told: its parent link stays, and being weak it never reaches
            // this entity once it is gone.
            child->UnlinkAll();
            leaving.splice(leaving.end(), children, it++);
        } else {
            ++it;
        }
    }
}

// --- hover ---------------------------------------------------------------------------------------

void Entity::InsertHover(std::shared_ptr<Entity> entity) {
    math::Vector3 eye;
    if (std::shared_ptr<ICamera> camera = CurrentCamera())
        eye = camera->GetEye();
    auto distance = [&eye](Entity* e) {
        const math::Matrix& world = e->GetWorldMatrix();
        math::Vector3 point = world.GetTranslation();
        if (e->hit_point != math::Vector3(0, 0, 0))
            math::Vector3::Multiply(point, e->hit_point, world);
        return math::Vector3::Length(point - eye);
    };
    hover_list.push_back(std::move(entity));
    hover_list.sort([&](const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b) {
        if (a->topmost != b->topmost)
            return a->topmost;
        return distance(a.get()) < distance(b.get());
    });
}

void Entity::FireHoverChange(Event Entity::*event, const std::shared_ptr<Entity>& target) {
    if (GetParent()) {
        FireEvent((*target).*event, target.get(), 0);
    } else {
        FireEvent(this->*event, target.get(), 0);
        if (!HasFlag(Flags::NoSignals))
            FireEvent((*target).*event, target.get(), 0);
    }
}

void Entity::UpdateHover() {
    std::shared_ptr<Entity> front = hover_list.empty() ? nullptr : hover_list.front();
    if (front == hovered_entity)
        return;
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IWindow> window = framework ? framework->GetWindow() : nullptr;
    if (std::shared_ptr<Entity> previous = hovered_entity) {
        FireHoverChange(&Entity::MouseLeave, previous);
        if (previous->HasClickHandlers() && window)
            window->SetCursor(IWindow::Arrow);
    }
    if (front) {
        FireHoverChange(&Entity::MouseEnter, front);
        if (front->HasClickHandlers() && window)
            window->SetCursor(IWindow::Hand);
    }
    hovered_entity = front;
}

// --- render and debug traversals -----------------------------------------------------------------

void Entity::RenderTree(IClientScene* scene) {
    if (background && !background_pass)
        return;
    if (!HasFlag(Flags::Visible))
        return;
    if ((GetWorldColor().internal >> 24) == 0)
        return;
    if (render_hook && !HasFlag(Flags::NoRender))
        render_hook(scene);
    // The children four places ahead are asked for their first line, those two ahead for the
    // rest of what this walk reads.
    auto near = render_children.begin(), far = near;
    for (int k = 0; k < 4 && far != render_children.end(); ++k)
        (*far++)->PrefetchHead();
    for (int k = 0; k < 2 && near != render_children.end(); ++k)
        ++near;
    for (auto it = render_children.begin(); it != render_children.end(); ++it) {
        if (far != render_children.end())
            (*far++)->PrefetchHead();
        if (near != render_children.end())
            (*near++)->Prefetch(Walk::Render);
        (*it)->RenderTree(scene);
    }
}

void Entity::Prefetch(Walk walk) const {
    // The tree's links, the type and the counts.
    PrefetchHead();
    PrefetchBytes(this, 96);
    PrefetchField(color);
    PrefetchField(flag_word);
    if (walk == Walk::Render) {
        PrefetchField(render_hook);
        PrefetchField(render_children);
        PrefetchField(background);
        return;
    }
    PrefetchField(updaterate);
    PrefetchField(pivot);
    PrefetchField(hit_point);
    PrefetchField(update_children);
    PrefetchField(intersect_hook);
    PrefetchField(update_hook);
    PrefetchField(triggers);
    PrefetchField(controllers);
    PrefetchField(hover_list);
    PrefetchField(hovered_entity);
    PrefetchField(position);
    PrefetchField(xdelay);
    PrefetchField(world_matrix);
    PrefetchField(local_matrix);
    PrefetchField(transform_mask);
    PrefetchField(no_click_handlers_at);
}

void Entity::DebugDrawTree(IHelper* drawer) {
    if (debug_hook)
        debug_hook(drawer);
    for (Entity* child : debug_children)
        if (child->IsVisible())
            child->DebugDrawTree(drawer);
}

// --- events --------------------------------------------------------------------------------------

bp::object Entity::ToPython(Entity* entity) {
    if (!entity)
        return bp::object();
    if (PyObject* self = entity->GetPyObject())
        return bp::object(bp::handle<>(bp::borrowed(self)));
    return bp::object(entity->SharedFromThis());
}

std::shared_ptr<Entity> Entity::FromPython(PyObject* self) {
    bp::object object(bp::handle<>(bp::borrowed(self)));
    return bp::extract<std::shared_ptr<Entity>>(object)();
}

namespace {

// Events need the interpreter; an entity used before it runs has no handlers to call.
template <class Value>
void Fire(Event& event, Entity* sender, const Value& e) {
    if (!Py_IsInitialized())
        return;
    try {
        event.Invoke(Entity::ToPython(sender), bp::object(e));
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
}

}  // namespace

void Entity::FireEvent(Event& event, Entity* sender, bool e) { Fire(event, sender, e); }

void Entity::FireEvent(Event& event, Entity* sender, int e) { Fire(event, sender, e); }

void Entity::FireEvent(Event& event, Entity* sender, Entity* e) {
    if (!Py_IsInitialized())
        return;
    try {
        event.Invoke(ToPython(sender), ToPython(e));
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
}

void Entity::FireEvent(Event& event) {
    if (!Py_IsInitialized())
        return;
    try {
        event.Invoke();
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
}

namespace {

Event Entity::*const kEntityEvents[] = {
    &Entity::TriggerEnter, &Entity::TriggerLeave, &Entity::Click,          &Entity::DoubleClick,
    &Entity::MouseMove,    &Entity::MouseEnter,   &Entity::MouseLeave,     &Entity::MouseDown,
    &Entity::MouseUp,      &Entity::GotFocus,     &Entity::LostFocus,      &Entity::ParentChanged,
    &Entity::VisibleChanged, &Entity::KeyDown,    &Entity::KeyUp,          &Entity::Created,
    &Entity::Initializing, &Entity::Disposed};

}  // namespace

int Entity::TraverseScript(visitproc visit, void* arg) {
    for (Event Entity::*event : kEntityEvents)
        if (const int result = (this->*event).Traverse(visit, arg))
            return result;
    if (const int result = VisitScriptOwners(children, visit, arg))
        return result;
    return VisitScriptOwners(controllers, visit, arg);
}

void Entity::ClearScript() {
    for (Event Entity::*event : kEntityEvents)
        (this->*event).ReleaseHandlers();
}

bool Entity::AddEventHandler(const std::string& name, const std::string& code, bool with_params) {
    PyObject* self = GetPyObject();
    if (!self)
        return false;
    try {
        CompileEventHandler(self, name, code, name + " event handler of " + id + " (class " + GetClassName() + ")",
                            with_params, Py_single_input);
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
    return true;
}

void Entity::SetSelected(bool value) {
    // Selecting first deselects the whole tree, children before their parents.
    if (value) {
        Entity* p = GetParent();
        (p ? p->GetRoot() : this)->SetSelected(false);
    } else {
        std::vector<std::shared_ptr<Entity>> copy(children.begin(), children.end());
        for (const std::shared_ptr<Entity>& child : copy)
            child->SetSelected(false);
    }
    if (HasFlag(Flags::Selected) == value)
        return;
    if (value)
        FireEvent(GotFocus, this, true);
    else
        FireEvent(LostFocus, this, false);
    SetFlag(Flags::Selected, value);
}

}  // namespace client
