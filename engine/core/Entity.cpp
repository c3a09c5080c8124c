// The entity: construction, identifier, transform and colour, flags, the tree, the per-frame
// update, hover, the render and debug traversals and events.
//
// Sections:
//   walk hints
//   the walks' own stacks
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
#include "core/FlagScope.h"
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
// Starts above 0, the mark of values never worked out.
std::uint64_t Entity::inherited_changes = 1;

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

// --- walk hints ----------------------------------------------------------------------------------

// How many entities ahead of a walk its hints ask for: enough to cover a trip to memory at the
// pace of an entity's own work.
constexpr std::size_t kHintAhead = 12;
// Below this many entities a pass's entities stay in the caches from one frame to the next, and
// asking for them again would only cost the asking: at 10 000 entities in a flat list, asking
// made the unchanged frame a third slower.
constexpr std::size_t kHintFrom = 32768;

// Asks for the runs of an entity's bytes that a walk reads.
void PrefetchSpans(const char* entity, const Entity::Spans& spans) {
    for (const Entity::Span& span : spans)
        PrefetchBytes(entity + span.first, span.size);
}

// One kind of walk's memory: the order of its last pass and of this one so far, and what to ask
// for: whether the last pass was large, the runs of an entity that the walk reads, and
// whether transforms changed since the last pass began (then the walks read them too).
struct HintLog {
    std::vector<const Entity*> last, now;
    std::size_t at = 0;
    int sessions = 0;
    bool large = false;
    bool spans_known = false;
    bool transforms_moved = true;
    std::uint64_t marks_seen = 0;
    Entity::Spans spans{};

    // Records e as met, and asks for the one met kHintAhead steps later on the last pass. The
    // runs the walk reads are the same for every entity of a pass: worked out once.
    void Visit(Entity::Walk walk, const Entity* e) {
        now.push_back(e);
        if (large && at + kHintAhead < last.size()) {
            if (!spans_known) {
                spans = e->HotSpans(walk);
                spans_known = true;
            }
            PrefetchSpans(reinterpret_cast<const char*>(last[at + kHintAhead]), spans);
        }
        ++at;
    }
};
// Never destroyed: an entity may be walked while the statics go at exit.
HintLog* const hint_logs = new HintLog[2];
HintLog& Hints(Entity::Walk walk) {
    return hint_logs[walk == Entity::Walk::Update ? 0 : 1];
}

// Moves whenever a clean entity's transform is marked for a refresh.
std::uint64_t transform_marks = 1;

// --- the walks' own stacks -----------------------------------------------------------------------
//
// Trees may nest deeper than the call stack would allow a recursion to go: every walk of the
// tree keeps its own stack, so any depth a script builds works, in time linear in the entities.
// The update runs hooks and handlers that may change the tree. It copies each entity's list
// of children as it enters the entity and walks the copy: a handler may take children out or
// put new ones in meanwhile. An entity in a tree is owned by its parent's list of children
// (for a script's entity that reference shares ownership with its Python object); while an
// update runs, every reference that list lets go of (a child detached or dropped for
// disposal) is kept (KeepForUpdate), so no entity the walk has copied, nor its script object,
// can be freed under it. So the walk's entries are plain pointers: copying a list reads only
// the list, and the walk takes no share of each entity it meets (an atomic step, or a script
// object's count written, in memory the processor would otherwise be fetching ahead). What is
// kept goes when the outermost update ends, or earlier, once it outgrows the walks, after
// every entry they still have to reach is given a share of its own (LetGoIfOutgrown): a
// handler may drop entities for as long as it likes in a loop of frames of its own. The
// stacks are shared by all updates and grow to the largest tree once (a frame allocates
// nothing); an update nested in another (a handler calling Animate) works above the outer
// one's entries and leaves them as they were.

struct UpdateFrame {
    Entity* entity;
    std::size_t slot;              // its own entry in the held list (none for the walk's top)
    std::size_t begin, next, end;  // its children in the held list
    float step;                    // the step its children get
    bool finish;                   // whether its finish may have work, as far as its entry showed
};
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
// The update's stacks, never destroyed (an update may run while the statics go at exit), made
// before any code runs so that a walk's step reaches them without a check: its frames, the
// entries it walks (null for an entry the walk is done with), and shares of the entities of the
// first entries, one for each, taken before what was kept is let go of early.
std::vector<UpdateFrame>* const update_path = new std::vector<UpdateFrame>;
std::vector<Entity*>* const update_held = new std::vector<Entity*>;
std::vector<std::shared_ptr<Entity>>* const update_pins = new std::vector<std::shared_ptr<Entity>>;
// What the tree let go of while an update ran.
std::vector<std::shared_ptr<Entity>>* const kept_for_update = new std::vector<std::shared_ptr<Entity>>;
// How many updates run, nested in one another.
int updates_running = 0;
// Set when an entity gains its contacts (a hover list, triggers) while an update runs: every
// entity the update has yet to finish is then finished in full.
bool contacts_made_in_update = false;
// How many more references are kept than the walks have entries before they go early.
constexpr std::size_t kKeptOver = 1024;

// Lets go of what was kept. Letting go may run script code, which may keep more: the list is
// taken first, and again until it stays empty.
void LetGoOfKept() {
    while (!kept_for_update->empty()) {
        std::vector<std::shared_ptr<Entity>> gone;
        gone.swap(*kept_for_update);
    }
}

// Keeps a reference the tree lets go of while an update runs; otherwise lets it go.
void KeepForUpdate(std::shared_ptr<Entity> entity) {
    if (entity && updates_running)
        kept_for_update->push_back(std::move(entity));
}

// Gives every entry of the walks still to be reached a share of its own, then lets go of what
// was kept, which nothing then needs.
[[gnu::noinline]] void PinAndLetGo(const std::vector<Entity*>& held) {
    for (std::size_t i = update_pins->size(); i < held.size(); ++i)
        update_pins->push_back(held[i] ? held[i]->ShareIfOwned() : nullptr);
    LetGoOfKept();
}

// Lets go early of what was kept once it outgrows the walks' entries. Letting go runs script
// code, so this is done only where a walk expects scripts to run: as an update begins (a
// handler's own frame, which the scene's frame always is) and between the steps of a walk,
// never inside a change of the tree.
inline void LetGoIfOutgrown(const std::vector<Entity*>& held) {
    if (kept_for_update->size() > held.size() + kKeptOver)
        PinAndLetGo(held);
}

// Counts an update while it runs; the outermost lets go of what was kept.
struct UpdateRunning {
    UpdateRunning() { ++updates_running; }
    ~UpdateRunning() {
        if (!--updates_running) {
            contacts_made_in_update = false;
            LetGoOfKept();
        }
    }
    UpdateRunning(const UpdateRunning&) = delete;
    UpdateRunning& operator=(const UpdateRunning&) = delete;
};

// The subtree below top in the order of the children lists: enter(e) runs as each entity is
// reached, leave(e, mark) once its subtree is done, with what enter answered. Each list of
// children is copied as its parent is entered, so the handlers the steps fire may change the
// tree, and what the copy holds (the entity, through it its script object) lives until the walk
// has passed it. For the walks scripts start now and then (flags, selection).
template <class Enter, class Leave>
void WalkHolding(Entity& top, Enter enter, Leave leave) {
    struct Frame {
        Entity* entity;
        std::size_t begin, next, end;
        bool mark;
    };
    std::vector<Frame> path;
    std::vector<std::shared_ptr<Entity>> held;
    auto push = [&](Entity* e, bool mark) {
        const std::size_t begin = held.size();
        held.insert(held.end(), e->GetChildren().begin(), e->GetChildren().end());
        path.push_back(Frame{e, begin, begin, held.size(), mark});
    };
    push(&top, false);
    while (!path.empty()) {
        Frame& f = path.back();
        if (f.next < f.end) {
            Entity* child = held[f.next++].get();
            const bool mark = enter(*child);
            push(child, mark);
            continue;
        }
        const Frame done = f;
        path.pop_back();
        PopDownTo(held, done.begin);
        if (done.entity != &top)
            leave(*done.entity, done.mark);
    }
}

// The walks that run no script (transform, colour, drawing) stand on plain pointers; the
// stack is the caller's or, for those that run often, one kept for the kind of walk.
std::vector<Entity*>& PathStack() {
    static std::vector<Entity*> path;
    return path;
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
    : uid(TakeUid()) {
    SetId(id_);
    position = position_;
    InvalidateTransform(HasPosition);
    rotation = rotation_;
    InvalidateTransform(HasRotation);
    scale = scale_;
    InvalidateTransform(HasScale);
    color = color_;
    NotifyColorChanged();
    ++live_count;
}

const Replication<Entity>& Entity::GetReplication() {
    static const Replication<Entity> members = [] {
        Replication<Entity> r;
        r.Register(&Entity::id).Register(&Entity::position).Register(&Entity::rotation).Register(&Entity::scale)
            .Register(&Entity::color);
        return r;
    }();
    return members;
}

Entity::Distribution& Entity::GetDistribution() {
    if (!vars)
        vars = std::make_unique<Distribution>(this);
    return *vars;
}

Entity::~Entity() {
    Controller::ReleaseAll(controllers, this);
    --live_count;
    // Children that live on, listed or dropped, become roots: what they inherit changes.
    if (!children.empty() || dropped_children)
        MarkInheritedChanged();
    // No longer in this entity's lists: a later parent lists it anew.
    ReleaseChildren([](Entity& child) { std::fill(std::begin(child.listed), std::end(child.listed), false); });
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
    SetTransformBits(mask);
    if (dirty)
        return;
    // The first invalidation of a clean entity marks its whole subtree; every descendant of a
    // dirty entity is dirty already, so the walk stops there, and only the parts asked for are
    // brought up to date (a model's bones take their pose without the setters).
    dirty = true;
    ++transform_marks;
    if (children.empty())
        return;
    std::vector<Entity*>& pending = PathStack();
    const std::size_t base = pending.size();
    for (const std::shared_ptr<Entity>& child : children)
        pending.push_back(child.get());
    while (pending.size() > base) {
        // The entity a few places down the stack is asked for while this one is marked.
        if (pending.size() > base + 4) {
            const Entity* ahead = pending[pending.size() - 5];
            PrefetchBytes<true>(&ahead->dirty, sizeof ahead->dirty);
            PrefetchField(ahead->children);
            const char* first = reinterpret_cast<const char*>(&ahead->position);
            PrefetchBytes<true>(first, reinterpret_cast<const char*>(&ahead->scale + 1) - first);
        }
        Entity* e = pending.back();
        pending.pop_back();
        e->SetTransformBits(mask);
        if (e->dirty)
            continue;
        e->dirty = true;
        for (const std::shared_ptr<Entity>& child : e->children)
            pending.push_back(child.get());
    }
}

void Entity::SetTransformBits(int mask) {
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
    UpdateOwnTransform();
    if (!recurse)
        return;
    // Parents first, earlier siblings first; the tree's walk keeps a stack of this call's own,
    // as a model's bones may take a pass over the skeleton meanwhile.
    for (DepthIterator it = DepthBegin(), end = DepthEnd(); it != end; ++it)
        (*it)->UpdateOwnTransform();
}

void Entity::UpdateOwnTransform() {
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
}

bool Entity::RefreshTransform() {
    if (!dirty)
        return false;
    Entity* p = GetParent();
    if (p && p->dirty) {
        // Up to the first clean ancestor, then down again, parents first. Each is taken off
        // the stack before its turn: a bone's turn may refresh other entities meanwhile.
        std::vector<Entity*>& path = PathStack();
        const std::size_t base = path.size();
        for (Entity* a = p; a && a->dirty; a = a->GetParent())
            path.push_back(a);
        while (path.size() > base) {
            Entity* a = path.back();
            path.pop_back();
            a->UpdateOwnTransform();
        }
    }
    UpdateOwnTransform();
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
    if (inherited_at != inherited_changes)
        RefreshInherited();
    return world_color;
}

void Entity::RefreshInherited() {
    // Up to the first ancestor whose values are current (or above the root), then down again.
    std::vector<Entity*>& path = PathStack();
    const std::size_t base = path.size();
    Entity* above = this;
    do {
        path.push_back(above);
        above = above->GetParent();
    } while (above && above->inherited_at != inherited_changes);
    while (path.size() > base) {
        Entity* e = path.back();
        path.pop_back();
        e->Inherit(above);
        above = e;
    }
}

void Entity::Inherit(const Entity* parent) {
    world_color = !parent || (flag_word & Flags::NoColor) ? color : color * parent->world_color;
    blocks_hover_below = (flag_word & Flags::NoHover) || !(flag_word & Flags::Visible) ||
                         (parent && parent->blocks_hover_below);
    inherited_at = inherited_changes;
}

void Entity::NotifyColorChanged() {
    MarkInheritedChanged();
    if (color_hook)
        color_hook();
    // Parents first: a hook reads its world colour.
    for (DepthIterator it = DepthBegin(), end = DepthEnd(); it != end; ++it)
        if ((*it)->color_hook)
            (*it)->color_hook();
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
    const bool shown_changed = ApplyFlag(mask, value);
    // Each entity below hears of its own change before its children, and its VisibleChanged
    // fires once theirs have.
    if ((mask & (Flags::Enabled | Flags::NoScissor | Flags::NoUpdate)) && !children.empty())
        WalkHolding(
            *this, [&](Entity& e) { return e.ApplyFlag(mask, value); },
            [&](Entity& e, bool shown) {
                if (shown)
                    e.FireEvent(e.VisibleChanged, &e, value);
            });
    if (shown_changed)
        FireEvent(VisibleChanged, this, value);
}

bool Entity::ApplyFlag(std::uint32_t mask, bool value) {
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
            if (root->contacts)
                root->contacts->hover_list.remove_if(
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
    // What the entity and those below it inherit reads these three.
    if ((flag_word ^ before) & (Flags::NoColor | Flags::NoHover | Flags::Visible))
        MarkInheritedChanged();
    return visibility_changes;
}

// --- tree ----------------------------------------------------------------------------------------

bool Entity::Qualifies(ListKind kind) const {
    switch (kind) {
    case RenderList:
        return render_hook || !render_children.empty();
    case DebugList:
        return debug_hook || !debug_children.empty();
    case UpdateList:
        return update_hook || intersect_hook || !update_children.empty() || !controllers.empty() ||
               (contacts && !contacts->triggers.empty());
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
// the parent to the grandparent's, up to the first ancestor that already lists its child. The
// climb stops at an entity that is no longer among its parent's children (dropped for disposal,
// its parent link kept): listed there, it would outlive its place in the list.
void Entity::Link(ListKind kind) {
    if (!Qualifies(kind))
        return;
    Entity* v = this;
    for (Entity* p = GetParent(); p; p = p->GetParent()) {
        if (v->listed[kind] || !v->IsPlaced())
            break;
        EntityList& list = p->List(kind);
        v->list_place[kind] = list.insert(list.end(), v);
        v->listed[kind] = true;
        v = p;
    }
}

// Takes this entity out of its parent's list of the kind, and each ancestor out of its own
// parent's list while it no longer has anything of that kind below it. Whether the entity is
// listed is what counts, not whether it still qualifies: one whose last controller was dropped
// at its update stays listed until the end of that update, and a handler that detaches it in
// between would leave it in the list, to outlive its place there.
void Entity::Unlink(ListKind kind) {
    Entity* v = this;
    for (Entity* p = GetParent(); p && v->listed[kind]; p = p->GetParent()) {
        if (v != this && v->Qualifies(kind))
            break;
        p->List(kind).erase(v->list_place[kind]);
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
    MarkInheritedChanged();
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
    child->FireEvent(child->ParentChanged);
}

bool Entity::Detach() {
    UnlinkAll();
    // The parent's reference outlives a running update (see KeepForUpdate). It is that very
    // reference, not a share of the entity alone: a script's entity kept without its Python
    // object would answer scripts (a child's parent) with an object already gone.
    std::shared_ptr<Entity> kept;
    const bool detached = DetachTaking(kept);
    KeepForUpdate(std::move(kept));
    return detached;
}

Entity* Entity::GetRoot() {
    Entity* e = this;
    while (Entity* p = e->GetParent())
        e = p;
    return e;
}

// The hash only narrows the search: two ids can hash alike ("x25y0" and "x0y70"), and the one
// asked for by name is the one whose id is that name.
std::shared_ptr<Entity> Entity::FindEntity(const std::string& text) {
    const std::uint32_t hash = shared::HashString(text.c_str());
    for (DepthIterator it = DepthBegin(), end = DepthEnd(); it != end; ++it)
        if ((*it)->id_hash == hash && (*it)->id == text)
            return *it;
    return nullptr;
}

// For keys that files store as hashes (a sequence's bones), where no name is at hand.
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
    if (!entity)
        return;
    // Triggers are tested by the update: an entity with nothing else to update joins its walk.
    const bool qualified = Qualifies(UpdateList);
    MakeContacts().triggers[entity] = false;
    if (!qualified && GetParent())
        Link(UpdateList);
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

bool Entity::IsHoverBlocked(bool from_child) {
    if (!from_child && HasFlag(Flags::NoHoverSolo))
        return true;
    if (inherited_at != inherited_changes)
        RefreshInherited();
    return blocks_hover_below;
}

// --- per-frame update ----------------------------------------------------------------------------

void Entity::Animate(float dt) {
    // The entity's own update, then its subtree's with its scaled step, then its finish (hover,
    // Initializing). Only the subtree's walk copies entities a handler may drop, so that walk
    // alone counts as a running update.
    LetGoIfOutgrown(*update_held);
    WalkSession session(Walk::Update);
    Hints(Walk::Update).Visit(Walk::Update, this);
    float step = 0;
    if (!AnimateOwn(dt, step))
        return;
    if (!update_children.empty())
        AnimateChildren(step);
    AnimateFinish();
}

void Entity::AnimateChildren(float step) {
    const UpdateRunning running;
    std::vector<Entity*>& held = *update_held;
    LetGoIfOutgrown(held);
    WalkSession session(Walk::Update);
    HintLog& hints = Hints(Walk::Update);
    std::vector<UpdateFrame>& path = *update_path;
    std::vector<std::shared_ptr<Entity>>& pins = *update_pins;
    const std::size_t base = path.size();
    // A hook that throws leaves the walk: its entries go, the outer walks' stay.
    struct Unwind {
        std::vector<UpdateFrame>& path;
        std::vector<Entity*>& held;
        std::vector<std::shared_ptr<Entity>>& pins;
        const std::size_t base, held_base;
        ~Unwind() {
            path.resize(std::min(path.size(), base));
            PopDownTo(pins, held_base);
            PopDownTo(held, held_base);
        }
    } unwind{path, held, pins, base, held.size()};
    // Enters an entity: its children are copied behind the others and a frame is pushed.
    auto enter = [&](Entity* e, std::size_t slot, float given) {
        const std::size_t begin = held.size();
        held.insert(held.end(), e->update_children.begin(), e->update_children.end());
        path.push_back(UpdateFrame{e, slot, begin, begin, held.size(), given, e->MayFinish()});
    };
    // A child's entry is let go of as soon as its subtree is done, rather than with its
    // siblings' when their parent is done. Letting go of a share may run script code that walks
    // on these stacks, so the entry is cleared and its share moved out first.
    auto release = [&](std::size_t slot) {
        held[slot] = nullptr;
        std::shared_ptr<Entity> pin = slot < pins.size() ? std::move(pins[slot]) : nullptr;
    };
    enter(this, kNoSlot, step);
    while (path.size() > base) {
        LetGoIfOutgrown(held);
        // A step may run scripts that walk on these stacks: the frame is read anew each time.
        UpdateFrame& top = path.back();
        if (top.next == top.end) {
            const UpdateFrame done = top;
            path.pop_back();
            PopDownTo(pins, done.begin);
            PopDownTo(held, done.begin);
            if (done.slot == kNoSlot)
                continue;  // the walk's top: its caller finishes it
            // An entity is finished after its whole subtree, when a deep tree has long pushed its
            // lines out of the caches: it is read again only if its finish may have work.
            if (done.finish || contacts_made_in_update || new_scene)
                done.entity->AnimateFinish();
            release(done.slot);
            continue;
        }
        const std::size_t at = top.next++;
        const float given = top.step;
        // In a tree larger than the caches, what an entity's class adds to the lines the hints
        // asked for is asked for while the one two places before it updates.
        if (hints.large && at + 2 < top.end)
            held[at + 2]->PrefetchAdded(Walk::Update);
        Entity* child = held[at];
        hints.Visit(Walk::Update, child);
        float own = 0;
        if (!child->AnimateOwn(given, own)) {
            release(at);
            continue;
        }
        if (child->update_children.empty()) {
            child->AnimateFinish();
            release(at);
        } else {
            enter(child, at, own);
        }
    }
}

bool Entity::AnimateOwn(float dt, float& step_out) {
    if (xdelay > 0) {
        xdelay -= dt;
        return false;
    }
    const float step = dt * updaterate;
    step_out = step;
    // Emptying what is empty, or zeroing what is zero, would only dirty a cache line of every
    // entity every frame.
    if (contacts && !contacts->hover_list.empty())
        contacts->hover_list.clear();
    if (update_hook && !HasFlag(Flags::NoUpdate))
        update_hook(step);
    static const math::Vector3 origin(0, 0, 0);
    if (!math::SameBits(hit_point, origin))
        hit_point = origin;
    // Each step is tested here first: most entities have none of them to take, and the test
    // reads only what the walk has at hand.
    if (intersect_hook || (flag_word & Flags::Hovered))
        HoverTest();
    if (contacts && !contacts->triggers.empty())
        RunTriggers();
    if (disposed_children)
        RemoveDisposedChildren();
    // While the controllers run, nothing takes one out of the list: the disposed leave at the
    // next update that is not nested in their walk.
    if (!running_controllers && !controllers.empty())
        Controller::DropDisposed(controllers, this);

    if (!controllers.empty() && !IsPaused()) {
        // The list is walked in place, up to the controller that was last when the walk began:
        // those attached meanwhile wait for the next update (they may move the list, which
        // the walk reaches anew for each).
        const FlagScope running(running_controllers);
        Controller::UpdateEach(controllers, 0, controllers.size(), step);
    }
    return true;
}

bool Entity::MayFinish() const {
    // What AnimateFinish reads of the entity: its update hook never changes once made, and it
    // gains contacts only through MakeContacts, which marks the update; the scene's flag is
    // read anew.
    return !update_hook || contacts;
}

void Entity::AnimateFinish() {
    if (!update_hook && !Qualifies(UpdateList)) {
        Entity* v = this;
        for (Entity* p = GetParent(); p && v->listed[UpdateList]; p = p->GetParent()) {
            p->update_children.erase(v->list_place[UpdateList]);
            v->listed[UpdateList] = false;
            if (p->Qualifies(UpdateList))
                break;
            v = p;
        }
    }
    // Without contacts there is no hover list and no hovered entity: nothing to change.
    if (contacts)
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
    if (flag_word & Flags::Hovered)
        SetFlag(Flags::Hovered, false);
}

void Entity::RunTriggers() {
    math::Matrix inverse;
    math::Matrix::Invert(inverse, GetWorldMatrix());
    for (auto& entry : contacts->triggers) {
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
            child->Unplace();
            dropped_children = true;
            leaving.splice(leaving.end(), children, it++);
        } else {
            ++it;
        }
    }
    for (std::shared_ptr<Entity>& child : leaving)
        KeepForUpdate(std::move(child));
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
    std::list<std::shared_ptr<Entity>>& hover_list = MakeContacts().hover_list;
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
    std::shared_ptr<Entity> front = GetHoverList().empty() ? nullptr : GetHoverList().front();
    if (front == GetHoveredEntity())
        return;
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IWindow> window = framework ? framework->GetWindow() : nullptr;
    if (std::shared_ptr<Entity> previous = GetHoveredEntity()) {
        FireHoverChange(&Entity::MouseLeave, previous);
        if (previous->HasClickHandlers() && window)
            window->SetCursor(IWindow::Arrow);
    }
    if (front) {
        FireHoverChange(&Entity::MouseEnter, front);
        if (front->HasClickHandlers() && window)
            window->SetCursor(IWindow::Hand);
    }
    // In place before the previous one goes: its release may run script code that asks.
    ReplaceShare(MakeContacts().hovered_entity, front);
}

const std::list<std::shared_ptr<Entity>>& Entity::GetHoverList() const {
    static const std::list<std::shared_ptr<Entity>> none;
    return contacts ? contacts->hover_list : none;
}

const std::shared_ptr<Entity>& Entity::GetHoveredEntity() const {
    static const std::shared_ptr<Entity> none;
    return contacts ? contacts->hovered_entity : none;
}

Entity::Contacts& Entity::MakeContacts() {
    if (!contacts) {
        contacts = std::make_unique<Contacts>();
        if (updates_running)
            contacts_made_in_update = true;
    }
    return *contacts;
}

// --- render and debug traversals -----------------------------------------------------------------

void Entity::RenderTree(IClientScene* scene) {
    // Parents before their children, earlier siblings before later ones, from a stack of its
    // own; nothing drawn runs a script, so the lists hold still, but a drawing hook may draw
    // another tree on the same stack (a prop its model), above this walk's frames.
    WalkSession session(Walk::Render);
    HintLog& hints = Hints(Walk::Render);
    hints.Visit(Walk::Render, this);
    if (!RenderOwn(scene) || render_children.empty())
        return;
    struct Frame {
        EntityList::const_iterator next, near, far, end;
    };
    static std::vector<Frame> path;
    const std::size_t base = path.size();
    // The children four places ahead are asked for their first line (their type, which the
    // step's virtual calls read first); in a tree larger than the caches, those two ahead for
    // what their class adds to the lines the hints asked for.
    auto enter = [](const EntityList& list) {
        Frame f{list.begin(), list.begin(), list.begin(), list.end()};
        for (int k = 0; k < 4 && f.far != f.end; ++k)
            __builtin_prefetch(*f.far++);
        for (int k = 0; k < 2 && f.near != f.end; ++k)
            ++f.near;
        path.push_back(f);
    };
    enter(render_children);
    while (path.size() > base) {
        Frame& top = path.back();
        if (top.next == top.end) {
            path.pop_back();
            continue;
        }
        Entity* child = *top.next++;
        hints.Visit(Walk::Render, child);
        if (top.far != top.end)
            __builtin_prefetch(*top.far++);
        if (hints.large && top.near != top.end)
            (*top.near++)->PrefetchAdded(Walk::Render);
        if (child->RenderOwn(scene) && !child->render_children.empty())
            enter(child->render_children);
    }
}

bool Entity::RenderOwn(IClientScene* scene) {
    if (background && !background_pass)
        return false;
    if (!HasFlag(Flags::Visible))
        return false;
    // Current for every entity of an unchanged tree; after a change the walk reaches each
    // parent first, so working one out reads only its parent's.
    if (inherited_at != inherited_changes)
        RefreshInherited();
    if ((world_color.internal >> 24) == 0)
        return false;
    if (render_hook && !HasFlag(Flags::NoRender))
        render_hook(scene);
    return true;
}

Entity::WalkSession::WalkSession(Walk walk_) : walk(walk_) {
    HintLog& log = Hints(walk);
    if (log.sessions++)
        return;
    std::swap(log.last, log.now);
    log.now.clear();
    log.at = 0;
    log.large = log.last.size() >= kHintFrom;
    log.spans_known = false;
    log.transforms_moved = log.marks_seen != transform_marks;
    log.marks_seen = transform_marks;
}

Entity::WalkSession::~WalkSession() {
    --Hints(walk).sessions;
}

bool Entity::OutgrowsCaches(Walk walk) {
    return Hints(walk).large;
}

Entity::Spans Entity::HotSpans(Walk walk) const {
    // The walks' members lie first (see EntityWalkedPart): the render walk reads the entity's
    // type and its part up to the world matrix; the update walk its type and flags, then its
    // own part; both read the transforms when some changed. Offsets are taken from a live
    // entity once.
    const char* self = reinterpret_cast<const char*>(this);
    auto from = [self](const void* first, const void* last) {
        return Span{static_cast<int>(static_cast<const char*>(first) - self),
                    static_cast<int>(static_cast<const char*>(last) - static_cast<const char*>(first))};
    };
    static const Span render_part = from(self, &world_matrix + 1);
    static const Span transforms = from(&transform_mask, &transform_hook + 1);
    static const Span update_head = from(self, &updaterate + 1);
    static const Span update_part = from(&xdelay, &controllers + 1);
    const Span moved = Hints(walk).transforms_moved ? transforms : Span{0, 0};
    if (walk == Walk::Render)
        return {render_part, moved, Span{0, 0}};
    return {update_head, update_part, moved};
}

void Entity::DebugDrawTree(IHelper* drawer) {
    // Parents first, from a stack of this call's own.
    std::vector<Entity*> pending{this};
    while (!pending.empty()) {
        Entity* e = pending.back();
        pending.pop_back();
        if (e->debug_hook)
            e->debug_hook(drawer);
        for (auto it = e->debug_children.rbegin(); it != e->debug_children.rend(); ++it)
            if ((*it)->IsVisible())
                pending.push_back(*it);
    }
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
        event.Invoke(EventSource{GetPyObject()});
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
    } else if (!children.empty()) {
        WalkHolding(
            *this, [](Entity&) { return false; }, [](Entity& e, bool) { e.SelectOwn(false); });
    }
    SelectOwn(value);
}

void Entity::SelectOwn(bool value) {
    if (HasFlag(Flags::Selected) == value)
        return;
    if (value)
        FireEvent(GotFocus, this, true);
    else
        FireEvent(LostFocus, this, false);
    SetFlag(Flags::Selected, value);
}

}  // namespace client
