// The two-dimensional user-interface element: a rectangle with an image and a text, drawn
// through its overlay base, with flags, pseudo-states, events, controllers and children. The
// scene owns the root of the tree (the desktop), updates it every frame and files its
// surfaces in the interface list.
//
// Styles: every widget keeps a style record that only style application writes (WidgetStyle.cpp:
// the property table, the value parsers, selector matching); the size getters, the layout
// (WidgetLayout.cpp) and hit testing read it, each applying the style first. Application and
// layout are lazy: they run when something marked the style or the transform dirty, so an
// unchanged tree costs nothing per frame; and an application restyles only the widgets its
// change reaches (ApplyStyle says which). What an application works out from the sheets (the
// computed class and the record it reads) is shared by the widgets whose inputs are the same
// (ComputedStyle.h): a widget copies the record and resolves its own "auto" margins.
//
// Sections:
//   records
//   construction
//   the tree
//   styles
//   layout
//   states, focus and hover
//   the frame
//   counters and events
//   the workings
#pragma once
#include <Python.h>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>
#include "IClientScene.h"
#include "core/Event.h"
#include "core/ObjectFlags.h"
#include "core/PyTree.h"
#include "foundation/math/Box.h"
#include "foundation/math/Color.h"
#include "foundation/math/Matrix.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"
#include "foundation/css.h"
#include "render/Overlay.h"

struct IMaterial;
struct ISound;

namespace client {

class ComputedStyle;
class Controller;
class Widget;

// Feeds one style property's value text into its field of a style record. Acceptors are
// deleted through this base, so it has a virtual destructor.
struct acceptor_t {
    virtual ~acceptor_t() = default;
    virtual void Accept(const std::string& value) = 0;
};

template <class T>
struct acceptor : acceptor_t {
    typedef void (*parser_t)(T* target, const std::string& value);
    acceptor(parser_t parser, T* target) : parser(parser), target(target) {}
    void Accept(const std::string& value) override { parser(target, value); }
    parser_t parser;
    T* target;
};

class Widget : public Overlay, public tree_with_python_objects<Widget> {
public:
    using Flags = ObjectFlags;

    // --- records ---------------------------------------------------------------------------------
    // The widgets under the mouse in this update, highest update number first (root only).
    struct HoverList {
        std::list<std::shared_ptr<Widget>> candidates;
        std::shared_ptr<Widget> hovered;
    };

    // Keyword values of the style record, stored as 32-bit integers.
    enum position_t : std::int32_t { STATIC = 0, ABSOLUTE = 1, FIXED = 2, RELATIVE = 3, INHERIT = 4 };
    enum fontstyle_t : std::int32_t { FONT_NORMAL = 0, FONT_ITALIC = 1 };
    enum float_t : std::int32_t { FLOAT_NONE = 0, FLOAT_LEFT = 1, FLOAT_RIGHT = 2 };

    struct Font {
        std::string family;
        int size = 0;
        fontstyle_t style = FONT_NORMAL;
        std::string variant;
        std::string weight;
    };
    struct TextEffect {
        int h = 0;
        int v = 0;
        math::Color color{0xFFFFFFFF};
    };
    struct TextFormat {
        IOverlay::Align align = IOverlay::Left;
        std::string decoration, indent, transform;
        TextEffect shadow, outline;
    };
    struct Border {
        std::string style;  // first: the two numbers then share one word
        int width = 0;
        math::Color color{0xFFFFFFFF};
    };
    struct Borders {
        Border top, left, bottom, right;
        std::shared_ptr<const IMaterial> image;
    };
    struct Sides {
        int top = 0, left = 0, bottom = 0, right = 0;
    };
    struct Sounds {
        std::shared_ptr<const ISound> mouseup, mousedown, mouseenter, mouseleave;
    };
    // Everything the sheets say about a widget, after application.
    struct Style {
        Font font;
        TextFormat text;
        Borders borders;
        IOverlay::Repeat repeat = IOverlay::STRETCH;
        Sides margin;
        Sides padding;
        math::Color background_color{0xFFFFFFFF};
        std::shared_ptr<const IMaterial> background_image;
        int background_padding = 0;
        int max_width = 0, min_width = 0;
        Sounds sounds;
        int letter_spacing = 0, vertical_align = 0;
        IOverlay::Whitespace white_space = IOverlay::NORMAL;
        int line_height = 0;
        math::Color highlight_color_min{0xFFFFFFFF}, highlight_color_max{0xFFFFFFFF};
        math::Color color_min{0xFFFFFFFF}, color_max{0xFFFFFFFF};
        std::string direction;
        position_t position = STATIC;
        int top = 0, left = 0, width = 0, height = 0;
        float_t float_mode = FLOAT_NONE;
    };

    // Keeps the text of a widget whose text names bucket variables up to date.
    class TextBinding;

    // A script attribute called once when the widget's clock passes its time.
    struct TimeHandler {
        float time;
        std::string name;
    };
    // The time handlers in the order they were first added, one per millisecond count, and
    // those counts, so that adding one more costs the same however many there are.
    struct TimeHandlers {
        std::vector<TimeHandler> in_order;
        std::unordered_set<std::int64_t> msecs;
    };

    // --- construction ----------------------------------------------------------------------------
    Widget(const std::string& id, const math::Vector2& position, float width, float height,
           float rotation, const math::Vector2& scale, math::Color colour, const std::string& text,
           std::shared_ptr<const IMaterial> image);
    // The form scripts construct: scale and colour come from the style, and the style sheet
    // and classes are applied at once. A sheet that fails to load raises out of the
    // constructor, so the script gets no half-made widget.
    Widget(const std::string& id, const math::Vector2& position, float width, float height,
           float rotation, const std::string& text, std::shared_ptr<const IMaterial> image,
           const std::string& stylefilename, const std::string& classes);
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

    // --- the tree --------------------------------------------------------------------------------
    void AddChild(std::shared_ptr<Widget> child) override;
    bool Detach() override;
    void SetParent(Widget* parent) override;
    Widget* GetWindow();
    Widget* GetRoot();

    void SetId(const std::string& id);
    const std::string& GetId() const { return id; }
    std::uint32_t GetIdHash() const { return id_hash; }
    int GetUid() const { return uid; }
    // "*KEY" shows the localised text of KEY; "{name}" follows the bucket variable name.
    void SetText(const std::string& value);
    const std::string& GetText() const { return text; }
    void SetImage(std::shared_ptr<const IMaterial> material);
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
    void SetWidth(int w);
    void SetHeight(int h);
    void SetSize(int w, int h);
    dim_t GetSize() { return {GetWidth(), GetHeight()}; }
    void SetColumns(int n);
    int GetColumns() const { return columns; }
    void SetUV(const math::Box2& box);
    const math::Box2& GetUV() const { return uv; }
    rect_t GetIUV() const;
    void SetIUV(const rect_t& r);
    void InvalidateTransform(int mask);
    virtual int GetTextWidth();
    virtual int GetTextHeight();
    dim_t GetFrameSize();
    int GetOuterWidth();
    int GetOuterHeight(bool all);
    float textshuffle = 0.0f;

    // Trees may nest deeper than the call stack would allow a recursion to go: every walk of
    // the tree (update, drawing, styling, sizes, flags, release) keeps its own stack, so any
    // depth a script builds works.

    // --- styles ----------------------------------------------------------------------------------
    void SetClasses(const std::string& text);
    const std::list<std::string>& GetClasses() const { return classes; }
    // Fetches the sheet through the resource cache; its load errors reach the caller and
    // leave the widget as it was.
    void LoadStyle(const std::string& file_name);
    std::shared_ptr<shared::css::Sheet> GetStyleSheet();
    void ApplyStyle(bool force);
    void UpdateStyle();
    bool IsStyleDirty() const { return style_dirty; }
    const Style& GetStyle() const { return style; }
    const shared::css::Class& GetComputedStyle() const;
    // True when the rule's selector matches the widget; then the rule is merged into computed.
    static bool MatchStyleClass(Widget& widget, shared::css::Class& computed,
                                const shared::css::Class& rule);

    // The value parsers of the style properties.
    static void ParseInt(int* target, const std::string& value);
    static void ParseNegatedInt(int* target, const std::string& value);
    static void ParseString(std::string* target, const std::string& value);
    static void ParseColor(math::Color* target, const std::string& value);
    static void ParseMaterial(std::shared_ptr<const IMaterial>* target, const std::string& value);
    static void ParseSound(std::shared_ptr<const ISound>* target, const std::string& value);
    static void ParseRepeat(IOverlay::Repeat* target, const std::string& value);
    static void ParsePosition(position_t* target, const std::string& value);
    static void ParseFontStyle(fontstyle_t* target, const std::string& value);
    static void ParseAlign(IOverlay::Align* target, const std::string& value);
    static void ParseWhitespace(IOverlay::Whitespace* target, const std::string& value);
    static void ParseFloatMode(float_t* target, const std::string& value);

    // --- layout ----------------------------------------------------------------------------------
    // The matrices and the overlay surfaces from the style and the transform.
    void Layout();
    // The start of the text that one surface draws, which is what is laid out and measured: a
    // longer text shows its start and says so once.
    std::string_view DrawnText() { return DrawableStart(text, "Widget", id); }
    bool UpdateTransform();
    const math::Vector2& GetLayoutOffset() const { return layout_offset; }
    bool IsLayoutDirty() const { return layout_dirty; }
    ISurface* GetTextSurface() const { return text_surface; }
    std::uint32_t GetFlags() const { return flag_word; }
    std::uint32_t GetTransformMask() const { return transform_mask; }

    // --- states, focus and hover -----------------------------------------------------------------
    void AddState(const std::string& name);
    void RemoveState(const std::string& name);
    bool HasState(const std::string& name) const;
    void SetSelected(bool value);
    bool IsSelected() const { return HasFlag(Flags::Selected); }
    bool IsHoverExcluded(bool as_ancestor) const;
    bool IsClickable() const;
    void UpdateHover();
    std::shared_ptr<Widget> GetHoveredWidget() const { return hover ? hover->hovered : nullptr; }

    // --- the frame -------------------------------------------------------------------------------
    void Animate(float dt);
    bool AddController(std::shared_ptr<Controller> controller);
    const std::vector<std::shared_ptr<Controller>>& GetControllers() const { return controllers; }
    void ClearControllers();
    // The first descendant (depth first) whose id is that text.
    std::shared_ptr<Widget> FindEntity(const std::string& id);
    // The first descendant whose id hashes to that value; of ids that hash alike, the first met.
    std::shared_ptr<Widget> FindDescendant(std::uint32_t hash);
    bool Show(const std::string& name);
    bool Hide(const std::string& name);
    // Disposes every child; they leave at the next update. (The overlay's Clear drops surfaces.)
    void DisposeChildren();
    void Dispose() { SetFlag(Flags::Disposed, true); }
    void Undispose() { SetFlag(Flags::Disposed, false); }
    // Compiles code as the body of a method on the script object and adds it to the event of
    // that name (made when the object has none). False without a script object; compile and
    // run errors raise to the calling script, and then nothing is added.
    bool AddEventHandler(const std::string& name, const std::string& code, bool with_params = true);
    // A handler the update calls once when the widget's clock passes sec. False for a time
    // below 0, not finite, or past what 32 bits of milliseconds hold.
    bool AddTimeHandler(float sec, const std::string& code);
    const std::vector<TimeHandler>& GetTimeHandlers() const;
    // The script's "time": the clock runs again.
    void SetTime(float seconds);

    void FireEvent(Event& event, Widget* sender, bool e);
    void FireEvent(Event& event, Widget* sender, int e);

    // --- counters and events ---------------------------------------------------------------------
    // Where the process-wide unique numbers go on; the count wraps round after 2^32 widgets.
    static void SetNextUid(std::uint32_t next);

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

    // The script objects the widget holds for scripts (its events' handlers, the children and
    // controllers scripts made), for the cycle collector (core/ScriptTraversal.h). A subclass
    // with events of its own adds them.
    virtual int TraverseScript(visitproc visit, void* arg);
    virtual void ClearScript();

protected:
    // --- the workings ----------------------------------------------------------------------------
    void InsertHover(const std::shared_ptr<Widget>& widget);
    void DropHoverCandidate(const Widget* widget);
    bool CompileHandler(const std::string& name, const std::string& code, bool with_params,
                        bool keywords_only);
    // Puts binding (or none) in place of the text's binding; the old one, which may be
    // formatting under its own notification, stops showing anything on this widget.
    void BindText(std::shared_ptr<TextBinding> binding);

    static int update_order_counter;

    // Sets the layout offset to this widget's cell in its parent's rows. A cell follows from
    // the one before it and that sibling's outer height, so the cells are carried along from
    // the nearest earlier sibling whose cell still holds (the one placed just before, in a
    // walk through the siblings): a walk places its siblings in time linear in their number,
    // and a widget restyled alone finds its cell kept.
    void PlaceInGrid();
    // A grid cell: the top of its row, its column, the height of its row's cells before it and
    // its place among the siblings.
    struct Cell {
        std::int64_t y = 0;
        int column = 0;
        int row = 0;
        std::uint32_t index = 0;
        Cell After(int outer_height, int columns) const;
    };
    void SetCell(const Cell& c, std::uint64_t stamp);
    // The cell holds while nothing changed that moves cells (a size, a sibling, a column
    // count, a visibility) and no widget waits on a change of its selectors.
    bool CellHolds() const { return cell_at == placement_changes && selector_marks == 0; }
    // Where the walk to this widget's cell starts: a sibling at or before it whose cell holds.
    std::list<std::shared_ptr<Widget>>::iterator GridStart(Widget* child);
    // A height changed in the subtree of this child: the parent's walk stands on it, or the
    // cells it carries are gone.
    void HeightChangedBelow(Widget* child);
    // Takes the cell again, unless the widget is placed by position alone (fixed, absolute)
    // or has no parent.
    void PlaceInParent();
    // The nine cells of the border image around a content box of inner_w by inner_h.
    void AddBorderImage(int inner_w, int inner_h, const math::Color& wc);
    void MarkStyleDirty() {
        style_dirty = true;
        sizes_dirty = true;
        SizesChanged();
    }
    // A change of what selectors match (a class, a state, the id) rather than of what the
    // sizes are worked out from. No size has changed yet: the application tells which did,
    // and until then the cells kept wait (selector_marks).
    void MarkSelectorsDirty() {
        style_dirty = true;
        selectors_dirty = true;
        ++size_changes;
        if (!selectors_marked && GetParent()) {
            selectors_marked = true;
            ++selector_marks;
        }
    }
    // What one widget's application changed, for its children: whether what they take over
    // from it, or what their selectors find in it as an ancestor, or its sizes may differ.
    struct StyleChange {
        bool inherited = false, selectors = false, sizes = false;
    };
    // The part of a style application that concerns this widget alone: its style record, its
    // margins and its cell in the parent's grid (the subtree and the layout follow).
    // Without compare, what it changed is not worked out (all the children restyle anyway).
    StyleChange ApplyOwnStyle(bool compare = true);
    // The same for a widget whose style record still holds: its "auto" margins and its cell,
    // which follow the sizes of its parent and its siblings.
    void PlaceOwn();
    void ResolveAutoMargins();
    // True when the rule's selector matches the widget.
    static bool SelectorMatches(Widget& widget, const shared::css::Class& rule);
    // A change of this widget's classes, states or id reaches the selectors of sheets held
    // further down, which its own application does not compare: those subtrees restyle whole.
    void MarkSheetsBelowDirty();

    // Cached answers. A size, a world colour, a hover exclusion or the nearest sheet is kept
    // with the count of changes it was worked out at, and holds while that count stands: any
    // change that one of them depends on counts up. Without them a frame of a deep tree would
    // cost the square of its depth (each widget asking its ancestors for their widths and
    // colours, and its descendants for their heights). Sizes also depend on the desktop,
    // which follows the window unannounced, so they are kept only inside one walk or query
    // (a SizeScope), each outermost one starting afresh.
    static void SizesChanged() {
        ++size_changes;
        ++placement_changes;
    }
    // A change of this widget's own style record: its sizes, the widths below it and the
    // heights above it no longer hold; the rest of the tree's do. (A width is only kept while
    // its parent's is, a height while its children's are, so each walk stops at the first
    // answer it finds gone.)
    // A text laid out anew changes the height alone (widths_too false).
    void SizesChangedHere(bool widths_too = true);
    static void StateChanged() { ++state_changes; }
    struct SizeScope {
        SizeScope() {
            if (size_scopes++ == 0) ++size_changes;
        }
        ~SizeScope() { --size_scopes; }
        SizeScope(const SizeScope&) = delete;
        SizeScope& operator=(const SizeScope&) = delete;
    };
    static std::uint64_t size_changes;
    // Counts the changes that may move a grid cell; unlike size_changes it does not count the
    // start of a walk, so kept cells outlive the walk that placed them. selector_marks: the
    // widgets with a parent whose classes, states or id changed since their last application.
    static std::uint64_t placement_changes;
    static int selector_marks;
    static std::uint64_t state_changes;
    static int size_scopes;
    std::uint64_t width_at = 0, height_at = 0;
    int width_known = 0, height_known = 0;
    // excluded_known and colour_known lie further down, in gaps the flags and the layout
    // offset leave (a widget's bytes count when a desktop holds many).
    mutable std::uint64_t excluded_at = 0;
    std::uint64_t colour_at = 0;
    std::uint64_t sheet_at = 0;
    std::shared_ptr<shared::css::Sheet> sheet_known;
    // This widget's cell, kept at placement_changes cell_at, and its index good while index_at
    // is the parent's children_at; the parent's side: the child its walk through the children
    // stands on, valid while grid_at is size_changes, and the tree change that last changed
    // its children (tree_changes counts them all).
    Cell cell;
    std::uint64_t cell_at = 0, index_at = 0;
    std::list<std::shared_ptr<Widget>>::iterator grid_last;
    std::uint64_t grid_at = 0, children_at = 0;
    static std::uint64_t tree_changes;
    // Live widgets holding a sheet of their own: when all of them are the changed widget or
    // its ancestors, no sheet further down can select on its change.
    static int sheets_held;

    // The pieces of the walks that concern one widget.
    bool AnimateOwn(float dt, float* step);
    void AnimateFinish();
    bool SetOwnFlag(std::uint32_t mask, bool value);
    void SetOwnSelected(bool value);
    void SetTransformBits(int mask);
    bool ExcludedAsAncestor() const;

    const int uid;
    bool style_dirty = true;
    // Why the style is dirty, beyond the flag itself: sizes_dirty for the setters whose values
    // the sizes depend on (text, image, sizes, columns, children), selectors_dirty for classes,
    // states and the id. restyle_below asks the next application that reaches this widget to
    // restyle its whole subtree: its sheet was replaced, it moved to another parent, or a
    // forced application styled widgets below it while its own changes were pending.
    bool sizes_dirty = true;
    bool selectors_dirty = true;
    bool restyle_below = true;
    bool selectors_marked = false;  // counted in selector_marks
    // auto_margins: the margins given as "auto", bit 0 left, 1 right, 2 top, 3 bottom.
    std::uint8_t auto_margins = 0;
    mutable bool excluded_known = false;
    math::Vector2 layout_offset{0, 0};
    math::Color colour_known{0xFFFFFFFF};
    std::string text;
    std::list<std::string> classes;
    std::list<std::string> states;
    std::shared_ptr<const IMaterial> image;
    std::shared_ptr<TextBinding> text_binding;
    Style style;
    int width = 0;
    int height = 0;
    std::shared_ptr<shared::css::Sheet> sheet;
    // What the last application worked out, shared with the widgets whose inputs were the
    // same; none until the first. Its ancestor parts are those of the sheet (the parts of each
    // rule after its rightmost one, numbered in sheet order) that matched this widget, followed
    // by how many the sheet has when it has any: the descendants' selectors can only change
    // when these do.
    std::shared_ptr<const ComputedStyle> computed_style;
    ISurface* text_surface = nullptr;
    std::unique_ptr<TimeHandlers> time_handlers;  // none until the first is added
    int update_order = 0;
    int columns = 1;
    math::Box2 uv{0, 0, 1, 1};
    int text_size[2] = {0, 0};
    std::vector<std::shared_ptr<Controller>> controllers;
    std::vector<std::shared_ptr<Controller>> running;  // reused: a frame allocates nothing
    std::unique_ptr<HoverList> hover;  // made when a first widget comes under the mouse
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
    bool tiles_logged = false;  // the border image's tiles passed the limit, and a line said so
};

}  // namespace client
