// The two-dimensional user-interface element: a rectangle with an image and a text, drawn
// through its overlay base, with flags, pseudo-states, events, controllers and children. The
// scene owns the root of the tree (the desktop), updates it every frame and files its
// surfaces in the interface list. Styles and the layout refine the size and the matrices;
// until a widget has a layout, its matrices follow its position, rotation and scale.
#pragma once
#include <Python.h>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "core/Event.h"
#include "core/PyTree.h"
#include "foundation/math/Box.h"
#include "foundation/math/Color.h"
#include "foundation/math/Matrix.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"
#include "render/Overlay.h"

struct IMaterial;

namespace client {

class Controller;

class Widget : public Overlay, public tree_with_python_objects<Widget> {
public:
    struct Flags {
        enum : std::uint32_t {
            Disposed = 0x1,
            Visible = 0x2,
            Enabled = 0x4,
            Hovered = 0x8,
            Selected = 0x10,
            NoPause = 0x20,
            NoClip = 0x40,
            NoHover = 0x80,
            NoTime = 0x100,
            NoEvents = 0x200,
            NoSignals = 0x800,
            NoScissor = 0x1000,
            NoRender = 0x2000,
            NoSort = 0x4000,
            Workspace = 0x8000,
            NoColor = 0x80000,
            NoUpdate = 0x100000,
            NoHoverSolo = 0x200000,
            NoCamFrame = 0x400000,
        };
    };

    // The widgets under the mouse in this update, highest update number first (root only).
    struct HoverList {
        std::list<std::shared_ptr<Widget>> candidates;
        std::shared_ptr<Widget> hovered;
    };

    // A script attribute called once when the widget's clock passes its time.
    struct TimeHandler {
        float time;
        std::string name;
    };

    Widget(const std::string& id, const math::Vector2& position, float width, float height,
           float rotation, const math::Vector2& scale, math::Color colour, const std::string& text,
           std::shared_ptr<const IMaterial> image);
    ~Widget() override;

    virtual const math::Box3& GetBoundingBox();
    virtual const math::Matrix& GetWorldMatrix();
    virtual const math::Matrix& GetLocalMatrix();
    virtual void SetWorldMatrix(const math::Matrix& m);
    virtual void SetLocalMatrix(const math::Matrix& m);
    virtual math::Color GetWorldColor();
    virtual void SetFlag(std::uint32_t mask, bool value);
    virtual bool HasFlag(std::uint32_t mask) const { return (flag_word & mask) == mask; }
    virtual PyObject* GetPyObject() const { return nullptr; }
    virtual bool IsMouseOver();
    virtual void RenderTree(IClientScene* scene);
    virtual int GetWidth();
    virtual int GetHeight();
    virtual std::string GetClassName() const { return "Widget"; }

    // The tree.
    void AddChild(std::shared_ptr<Widget> child) override;
    bool Detach() override;
    void SetParent(Widget* parent) override;
    Widget* GetWindow();
    Widget* GetRoot();

    void SetId(const std::string& id);
    const std::string& GetId() const { return id; }
    std::uint32_t GetIdHash() const { return id_hash; }
    int GetUid() const { return uid; }
    void SetText(const std::string& value) { text = value; }
    const std::string& GetText() const { return text; }
    void SetImage(std::shared_ptr<const IMaterial> material) { image = std::move(material); }
    const std::shared_ptr<const IMaterial>& GetImage() const { return image; }
    void SetPosition(float x, float y);
    math::Vector2 GetPosition() const { return {position.x, position.y}; }
    void SetRotation(float degrees);
    void SetScale(float x, float y);
    math::Vector2 GetScale() const { return {scale.x, scale.y}; }
    void SetColor(const math::Color& c);
    const math::Quaternion& GetRotation() const { return rotation; }
    const math::Color& GetColor() const { return colour; }
    void SetTransparency(float alpha);
    float GetTransparency() const { return colour.GetAlpha(); }
    void SetWidth(int w) { width = w; }
    void SetHeight(int h) { height = h; }
    void SetColumns(int n) { columns = n < 2 ? 1 : n; }
    int GetColumns() const { return columns; }
    void SetUV(const math::Box2& box) { uv = box; }
    const math::Box2& GetUV() const { return uv; }
    rect_t GetIUV() const;
    void SetIUV(const rect_t& r);
    void InvalidateTransform(int mask);
    std::uint32_t GetFlags() const { return flag_word; }
    std::uint32_t GetTransformMask() const { return transform_mask; }

    // States, focus and hover.
    void AddState(const std::string& name);
    void RemoveState(const std::string& name);
    bool HasState(const std::string& name) const;
    void SetSelected(bool value);
    bool IsSelected() const { return HasFlag(Flags::Selected); }
    bool IsHoverExcluded(bool as_ancestor) const;
    bool IsClickable() const;
    void UpdateHover();
    std::shared_ptr<Widget> GetHoveredWidget() const { return hover.hovered; }

    // The frame.
    void Animate(float dt);
    bool AddController(std::shared_ptr<Controller> controller);
    const std::list<std::shared_ptr<Controller>>& GetControllers() const { return controllers; }
    void ClearControllers();
    std::shared_ptr<Widget> FindEntity(const std::string& id);
    std::shared_ptr<Widget> FindDescendant(std::uint32_t hash);
    bool Show(const std::string& name);
    bool Hide(const std::string& name);
    // Disposes every child; they leave at the next update. (The overlay's Clear drops surfaces.)
    void DisposeChildren();
    void Dispose() { SetFlag(Flags::Disposed, true); }
    void Undispose() { SetFlag(Flags::Disposed, false); }
    void AddTimeHandler(float at, const std::string& name) { time_handlers.push_back({at, name}); }

    void FireEvent(Event& event, Widget* sender, bool e);
    void FireEvent(Event& event, Widget* sender, int e);

    // The per-frame numbering of updates, reset by the scene before each update.
    static void ResetUpdateOrder() { update_order_counter = 0; }
    static int GetUpdateOrderCounter() { return update_order_counter; }
    // True from a scene's construction until its first frame has run.
    static bool first_frame_pending;

    float updaterate = 1.0f;
    float time = 0.0f;
    float xdelay = 0.0f;
    int flags = 0;  // free for scripts

    Event Click, DoubleClick, MouseMove, MouseEnter, MouseLeave, MouseDown, MouseUp, GotFocus,
        LostFocus, ParentChanged, VisibleChanged, KeyDown, KeyUp, Created, Initializing, Disposed;

protected:
    void UpdateTransform();
    void InsertHover(const std::shared_ptr<Widget>& widget);

    static int update_order_counter;

    const int uid;
    std::string text;
    std::list<std::string> states;
    std::shared_ptr<const IMaterial> image;
    int width = 0;
    int height = 0;
    std::list<TimeHandler> time_handlers;
    int update_order = 0;
    int columns = 1;
    math::Box2 uv{0, 0, 1, 1};
    std::list<std::shared_ptr<Controller>> controllers;
    std::vector<std::shared_ptr<Controller>> running;  // reused: a frame allocates nothing
    std::vector<std::shared_ptr<Widget>> walking;
    HoverList hover;
    math::Vector3 position;
    math::Quaternion rotation;
    math::Vector3 scale{1, 1, 1};
    math::Color colour{0xFFFFFFFF};
    std::uint32_t flag_word = Flags::Visible | Flags::Enabled;
    std::uint32_t id_hash = 0;
    std::string id;
    bool layout_dirty = false;
    math::Matrix world_matrix;
    math::Matrix local_matrix;
    std::uint32_t transform_mask = 0;
    bool hover_ready = false;
};

}  // namespace client
