// The node of the scene graph. The scene, the camera and every renderable are entities; scripts
// see them as core.Object. Subclasses take part in the per-frame work by filling hooks in
// their constructors, not by overriding an update or render operation: the traversals follow
// only the children whose subtrees have something to do.
//
// Sections:
//   prefetching
//   values
//   operations
//   the walks
//   events
//   members
//   the workings
#pragma once
#include <Python.h>
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "IObject.h"
#include "core/Event.h"
#include "core/Hook.h"
#include "core/ObjectFlags.h"
#include "core/NodePool.h"
#include "core/PyTree.h"
#include "core/Replication.h"
#include "foundation/math/Box.h"
#include "foundation/math/Color.h"
#include "foundation/math/Line.h"
#include "foundation/math/Matrix.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"
#include "foundation/tree.h"

struct IHelper;

namespace client {

class Entity;
// The traversal lists: their nodes lie in order in memory (see NodePool.h).
using EntityList = std::list<Entity*, NodePoolAllocator<Entity*>>;

// --- prefetching ---------------------------------------------------------------------------------
// Asks the processor for every cache line that the bytes [from, from + size) lie on, to be
// written when Write, one request a line: a second request for a line on its way still takes
// its turn (a loop reading entities at scale ran a sixth slower asking twice for some lines).
// Runs seldom start on a line, so the last byte may lie on a line of its own.
// The empty statement keeps the requests in the build: GCC takes a function that does nothing
// but prefetch for one without effects, and drops every call of it.
template <bool Write = false>
inline void PrefetchBytes(const void* from, std::size_t size) {
    asm volatile("");
    if (!size)
        return;
    const char* bytes = static_cast<const char*>(from);
    std::size_t offset = 0;
    for (; offset + 64 < size; offset += 64)
        __builtin_prefetch(bytes + offset, Write);
    __builtin_prefetch(bytes + offset, Write);
    const char* last = bytes + size - 1;
    if ((reinterpret_cast<std::uintptr_t>(last) ^ reinterpret_cast<std::uintptr_t>(bytes + offset)) >> 6)
        __builtin_prefetch(last, Write);
}
template <class T>
void PrefetchField(const T& field) {
    PrefetchBytes(&field, sizeof field);
}

class Controller;

// The members the frame's two walks read, held in a base of their own so that they lie right
// after the entity's first pointer, ahead of the tree's links (the tree comes after this base):
// with a tree larger than the caches, each walk costs about the cache lines it touches of
// every entity. The render walk reads the first part, up to the world matrix; the update walk
// the flags and the second part. Only Entity uses it.
class EntityWalkedPart {
protected:
    EntityWalkedPart() = default;
    ~EntityWalkedPart() = default;

    // What few entities use, made when first needed: the entities whose coming and going this
    // one watches (ordered by pointer value), and a root's hover list and hovered entity.
    struct Contacts {
        std::map<std::shared_ptr<Entity>, bool> triggers;
        std::list<std::shared_ptr<Entity>> hover_list;
        std::shared_ptr<Entity> hovered_entity;
    };

    // What both walks read, then the render walk's part.
    std::uint32_t flag_word = ObjectFlags::Visible | ObjectFlags::Enabled | ObjectFlags::NoClip;

public:
    bool background = false;
    bool topmost = false;  // read by hover only: it fills a gap here

protected:
    bool dirty = true;

private:
    friend class Entity;
    // What the entity takes from its ancestors, as worked out when inherited_changes stood at
    // inherited_at (0: never): its world colour, and whether it keeps hover from its subtree.
    // Every change of a colour, of the flags these read or of a parent moves the count, so an
    // unchanged tree asks each entity once and a deep one never walks to its root again.
    bool blocks_hover_below = false;
    math::Color world_color;

public:
    float updaterate = 1.0f;  // the update walk's, in the gap here

private:
    std::uint64_t inherited_at = 0;

public:
    // Filled by subclass constructors only, never changed afterwards: the traversal lists are
    // built from which hooks are set when a child is attached.
    Hook<void(IClientScene*)> render_hook;

protected:
    EntityList render_children;
    math::Matrix world_matrix;

public:
    // The update walk's part.
    float xdelay = 0;

private:
    // Whether this entity stands in its parent's list of each kind.
    bool listed[3] = {false, false, false};
    // Set when a child may carry the disposed flag: only then does the update look through all
    // children for the ones to drop.
    bool disposed_children = false;
    // Set while this entity's controllers run.
    bool running_controllers = false;
    // Set once a disposed child has been dropped with its parent link kept: that child's
    // inherited values change when this entity goes.
    bool dropped_children = false;

public:
    math::Vector3 hit_point;  // here it fills what would be a gap before the list

protected:
    EntityList update_children;

public:
    Hook<void(float)> update_hook;
    Hook<bool(const math::Line&)> intersect_hook;

protected:
    std::unique_ptr<Contacts> contacts;
    std::vector<std::shared_ptr<Controller>> controllers;
};

class Entity : public IObject, public EntityWalkedPart, public tree_with_python_objects<Entity> {
public:
    // The bits of the flag word; the script property of each has the bit's name.
    using Flags = ObjectFlags;

    // Bits of transform_mask: which parts of the local transform differ from the identity.
    enum TransformParts { HasPosition = 0x1, HasRotation = 0x2, HasScale = 0x4, AllParts = -1 };

    // --- values ----------------------------------------------------------------------------------
    // A category of named weights, and the named categories of an entity ("vars").
    struct DistributionCategory {
        std::map<std::string, float> options;

        float Get(const std::string& option) { return options[option]; }
        // Weights stay within 0..1.
        void Set(const std::string& option, float weight);
        // The option of the greatest weight, the first in name order among equals; throws
        // std::runtime_error "Distribution category is empty." when there is none.
        const std::string& Top() const;
        bool Check(const std::string& option) const { return Top() == option; }
    };
    class Distribution {
    public:
        explicit Distribution(Entity* owner_) : owner(owner_) {}
        DistributionCategory& Get(const std::string& category) { return categories[category]; }
        // Selects one option of a category: it weighs 1, every other option 0.
        void Select(const std::string& category, const std::string& option);

        std::map<std::string, DistributionCategory> categories;
        Entity* owner;
        std::function<void()> change_hook;
    };

    Entity(const std::string& id = "Object#", const math::Vector3& position = math::Vector3(),
           const math::Quaternion& rotation = math::Quaternion(),
           const math::Vector3& scale = math::Vector3(1, 1, 1), math::Color color = math::Color());
    ~Entity() override;

    // --- operations ------------------------------------------------------------------------------
    // The virtual operations every entity shares; subclasses override only the bounding box,
    // the Python object and the class name.
    virtual const math::Box3& GetBoundingBox();
    virtual const math::Matrix& GetWorldMatrix();
    virtual const math::Matrix& GetLocalMatrix();
    virtual void SetWorldMatrix(const math::Matrix& m);
    virtual void SetLocalMatrix(const math::Matrix& m);
    math::Color GetWorldColor();
    // Sets or clears the bits of mask; Enabled, NoScissor and NoUpdate go down the whole subtree.
    void SetFlag(std::uint32_t mask, bool value);
    virtual bool HasFlag(std::uint32_t mask) const { return (flag_word & mask) == mask; }
    virtual PyObject* GetPyObject() const { return nullptr; }
    virtual bool IsVisible() const { return HasFlag(Flags::Visible); }
    virtual std::string GetClassName() const { return "Object"; }

    // The tree, with the lists of the traversals kept in step.
    void AddChild(std::shared_ptr<Entity> child) override;
    bool Detach() override;
    void SetParent(Entity* parent) override;

    void SetId(const std::string& id);
    const std::string& GetId() const { return id; }
    std::uint32_t GetIdHash() const { return id_hash; }
    int GetUid() const { return uid; }
    void SetPosition(const math::Vector3& v);
    void SetRotation(const math::Quaternion& q);
    void SetScale(const math::Vector3& v);
    void SetColor(const math::Color& c);
    const math::Vector3& GetPosition() const { return position; }
    const math::Quaternion& GetRotation() const { return rotation; }
    const math::Vector3& GetScale() const { return scale; }
    const math::Color& GetColor() const { return color; }
    float GetTransparency() const;
    void SetTransparency(float x);
    int GetTeam() const { return team; }
    void SetTeam(int t);
    // Made when first asked for: few entities have vars.
    Distribution& GetDistribution();
    std::uint32_t GetFlags() const { return flag_word; }
    bool IsDirty() const { return dirty; }
    std::uint32_t GetTransformMask() const { return transform_mask; }

    void InvalidateTransform(int mask);
    // This entity's matrices from its parent's, and with recurse those of its whole subtree,
    // parents first.
    void UpdateWorldTransform(bool recurse);
    bool RefreshTransform();
    void NotifyColorChanged();
    // A world-space ray through the intersect hook, in local space.
    bool Intersect(const math::Line& ray);

    // Tree searches and per-frame work.
    Entity* GetRoot();
    // The first descendant (depth first) whose id is that text.
    std::shared_ptr<Entity> FindEntity(const std::string& id);
    // The first descendant whose id hashes to that value; of ids that hash alike, the first met.
    std::shared_ptr<Entity> FindEntityByHash(std::uint32_t hash);
    bool Show(const std::string& id);
    bool Hide(const std::string& id);
    void Clear();
    bool AttachController(std::shared_ptr<Controller> controller);
    void ClearControllers();
    void AddTrigger(std::shared_ptr<Entity> entity);
    void Animate(float dt);
    // The update of the entity's subtree below it, each child given step, without the entity's
    // own: what Animate does after the entity's own update, and the scene's frame for its
    // children.
    void AnimateChildren(float step);
    void UpdateHover();
    void RenderTree(IClientScene* scene);
    // --- the walks -------------------------------------------------------------------------------
    // The frame's two walks over the tree, which read different fields.
    enum class Walk { Update, Render };
    // Asks the processor for what a subclass's step of a walk of the given kind reads besides
    // the entity's own lines (HotSpans): the walks are bound by memory. A walk over a tree
    // larger than the caches asks for it two entities ahead, having asked for the entity's
    // own lines by its hints (below) long before: asking for those again would only hold up
    // other requests.
    virtual void PrefetchAdded(Walk) const {}
    // Where a walk goes next is known only by following pointers, one entity at a time, so a
    // tree larger than the caches would cost a trip to memory at every step. Each kind of walk
    // remembers the order it met entities in on its last pass, and asks for the lines of the
    // entity it will likely meet some steps later by that order: a guess gone stale (the tree
    // changed) costs one wasted request, as the remembered addresses are never read through.
    // A session spans one pass: the scene opens one around a frame's walks of a kind, and a
    // walk started outside any opens its own.
    class WalkSession {
    public:
        explicit WalkSession(Walk walk);
        ~WalkSession();
        WalkSession(const WalkSession&) = delete;
        WalkSession& operator=(const WalkSession&) = delete;

    private:
        const Walk walk;
    };
    // A run of the entity's bytes, from its address; the runs a walk of the kind reads.
    struct Span {
        int first, size;
    };
    using Spans = std::array<Span, 3>;
    Spans HotSpans(Walk walk) const;
    // Whether the last pass of the kind met more entities than the caches hold: only then is
    // asking for memory ahead worth its cost, for the walks and for what their hooks do.
    static bool OutgrowsCaches(Walk walk);
    void DebugDrawTree(IHelper* drawer);
    bool IsHoverBlocked(bool from_child);
    bool IsPaused() const;
    bool HasClickHandlers() const;

    // The script objects the entity holds for scripts (its events' handlers, the children and
    // controllers scripts made), for the cycle collector (core/ScriptTraversal.h): visited, and
    // let go of when the collector clears the entity's script object. A subclass with events of
    // its own adds them.
    virtual int TraverseScript(visitproc visit, void* arg);
    virtual void ClearScript();

    // --- events ----------------------------------------------------------------------------------
    // Events: engine code fires them with sender and e.
    void FireEvent(Event& event, Entity* sender, bool e);
    void FireEvent(Event& event, Entity* sender, Entity* e);
    void FireEvent(Event& event, Entity* sender, int e);
    void FireEvent(Event& event);
    bool AddEventHandler(const std::string& name, const std::string& code, bool with_params);
    void SetSelected(bool value);

    const EntityList& GetRenderChildren() const { return render_children; }
    const EntityList& GetUpdateChildren() const { return update_children; }
    const EntityList& GetDebugChildren() const { return debug_children; }
    const std::vector<std::shared_ptr<Controller>>& GetControllers() const { return controllers; }
    const std::list<std::shared_ptr<Entity>>& GetHoverList() const;
    const std::shared_ptr<Entity>& GetHoveredEntity() const;
    // The members written to and read from a stream: the same for every entity.
    static const Replication<Entity>& GetReplication();

    // Process-wide: the live-entity count; the scene's background-pass and new-scene flags.
    static int GetLiveCount();
    // The number the next entity gets (tests start it near the end of the range).
    static void SetNextUid(int uid);
    static bool background_pass;
    static bool new_scene;
    // The Python form of an entity: its own script object when it has one, else a new one.
    static boost::python::object ToPython(Entity* entity);
    // The pointer that shares ownership with a script object and converts back to it.
    static std::shared_ptr<Entity> FromPython(PyObject* self);

    // The kinds of the traversal lists.
    enum ListKind { RenderList, DebugList, UpdateList };

protected:
    // --- members ---------------------------------------------------------------------------------
    Contacts& MakeContacts();
    void ClearHoverList() {
        if (contacts)
            contacts->hover_list.clear();
    }

    // The walks' members lie ahead of the tree (see EntityWalkedPart); what follows is read by
    // a changed transform, and then by no walk.
private:
    static std::uint64_t inherited_changes;
    // Event::Growth() when the four click events last counted no handler (0: not known).
    mutable std::uint64_t no_click_handlers_at = 0;

public:
    int flags = 0;

protected:
    // What a changed transform reads and writes.
    std::uint32_t transform_mask = 0;
    math::Vector3 position;
    math::Quaternion rotation;
    math::Vector3 scale;
    math::Matrix local_matrix;

public:
    Hook<void()> transform_hook;

    // The rest, which the frame's walks leave alone.
    const int uid;
    math::Vector3 pivot;
    int team = -1;
    int bone_index = -1;
    Hook<void(IHelper*)> debug_hook;
    Hook<void(int)> team_hook;
    Hook<void()> color_hook;

    Event TriggerEnter, TriggerLeave, Click, DoubleClick, MouseMove, MouseEnter, MouseLeave,
        MouseDown, MouseUp, GotFocus, LostFocus, ParentChanged, VisibleChanged, KeyDown, KeyUp,
        Created, Initializing, Disposed;

private:
    std::unique_ptr<Distribution> vars;

protected:
    EntityList debug_children;
    math::Color color;
    std::uint32_t id_hash = 0;
    std::string id;

private:
    // Where this entity stands in each traversal list of its parent, while listed: it leaves
    // them in one step, however many siblings it has (its place among the children is kept by
    // the tree).
    EntityList::iterator list_place[3];


protected:
    // --- the workings ----------------------------------------------------------------------------
    // The entity's own matrices from its parent's. Virtual so that an entity whose matrices
    // someone else computes (a model's bones) can take them from there on every path that
    // refreshes a transform.
    virtual void UpdateOwnTransform();
    // The flag change on this entity alone; true when it changed the Visible bit, whose event
    // is fired once the change has gone through the subtree. Virtual so that a model's bone
    // hears of the flags that shape its skeleton.
    virtual bool ApplyFlag(std::uint32_t mask, bool value);

    // Whether a child may carry the disposed flag; clears that mark.
    bool TakeDisposedChildren() {
        const bool marked = disposed_children;
        disposed_children = false;
        return marked;
    }

private:
    bool Qualifies(ListKind kind) const;
    EntityList& List(ListKind kind);
    void Link(ListKind kind);
    void Unlink(ListKind kind);
    void UnlinkAll();
    void RemoveDisposedChildren();
    void SetTransformBits(int mask);
    void SelectOwn(bool value);
    // The walks' steps on one entity.
    bool AnimateOwn(float dt, float& step);
    void AnimateFinish();
    bool MayFinish() const;
    bool RenderOwn(IClientScene* scene);
    // Brings the inherited values of this entity, and of each ancestor whose own are not
    // current, up to date; Inherit works out this entity's from its parent's current ones.
    void RefreshInherited();
    void Inherit(const Entity* parent);
    static void MarkInheritedChanged() { ++inherited_changes; }
    void RunTriggers();
    void HoverTest();
    void InsertHover(std::shared_ptr<Entity> entity);
    void FireHoverChange(Event Entity::*event, const std::shared_ptr<Entity>& target);
};

}  // namespace client
