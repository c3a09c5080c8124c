// The box model, the size rules, grid placement and the layout that turns a widget's style
// and transform into its matrices and overlay surfaces.
//
// Matrix products: `a * b` applies b first, so "b, then a" is written a * b below.
//
// Sections:
//   sizes
//   grid placement
//   layout
//   border image
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>
#include "IFramework.h"
#include "IMaterial.h"
#include "LogLevel.h"
#include "core/RenderList.h"
#include "foundation/framework.h"
#include "foundation/math/Scalar.h"
#include "render/Material.h"
#include "ui/Widget.h"

namespace client {

namespace {

math::Matrix Translation(float x, float y) {
    math::Matrix t;
    math::Matrix::Translation(t, x, y, 0);
    return t;
}

std::shared_ptr<IMaterial> Drawable(const std::shared_ptr<const IMaterial>& m) {
    return std::const_pointer_cast<IMaterial>(m);
}

// The scene's render lists drop surfaces without a material, so a plain colour background
// takes the untextured reserved material, which draws the quad's vertex colours.
std::shared_ptr<IMaterial> BlankMaterial() {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<Manager<IResource>> cache = framework ? framework->GetResources() : nullptr;
    return cache ? cache->Get<Material>("$BLANK") : std::make_shared<Material>("$BLANK");
}

// A material that reports no pixels would divide by 0: it counts as 1 wide or high.
float Extent(int pixels) { return pixels > 0 ? float(pixels) : 1.0f; }

// Sizes add up style values that a sheet may set anywhere in the 32-bit range; their sums
// stop at the ends of the range instead of overflowing.
int Sum(std::initializer_list<std::int64_t> terms) {
    std::int64_t total = 0;
    for (std::int64_t t : terms) total += t;
    return math::SaturatedInt(double(total));
}

// A tile is a quad of its own: a large cell and a small slice would make millions of them
// (a 2-pixel texture over a 99999-pixel widget). A widget tiles up to this many; a cell that
// would pass it is drawn as one piece instead (tiled by the texture's wrap when the slice is
// the whole texture, else stretched), and the first such cell is logged.
constexpr double kMaxBorderTiles = 4096;

}  // namespace

// --- sizes ---------------------------------------------------------------------------------------

// A width depends on the parent's, a height on the children's. Asked of a widget whose
// ancestors' (or descendants') sizes are not known, these first work them out from the top
// down (the bottom up), each then asking one level only: a deep tree never makes them recurse
// deeply, and within one walk each size is worked out once.
int Widget::GetWidth() {
    SizeScope scope;
    if (width_at == size_changes) return width_known;
    ApplyStyle(false);
    const std::uint64_t at = size_changes;
    int result;
    if (width != 0) {
        result = width;
    } else if (style.width != 0) {
        result = style.width;
    } else {
        int value = 9999;
        if (Widget* parent = GetParent()) {
            std::vector<Widget*> unknown;
            for (Widget* w = parent; w && w->width_at != size_changes; w = w->GetParent())
                unknown.push_back(w);
            for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) (*it)->GetWidth();
            value = Sum({parent->GetWidth() / parent->columns, -std::int64_t(style.margin.left),
                         -std::int64_t(style.margin.right), -std::int64_t(style.padding.left),
                         -std::int64_t(style.padding.right), -std::int64_t(style.borders.left.width),
                         -std::int64_t(style.borders.right.width)});
        }
        if (image)
            value = math::SaturatedInt(image->width() * std::fabs(uv.max.x - uv.min.x));
        else if (!text.empty() && !style.font.family.empty())
            value = GetTextWidth();
        const int most = style.max_width != 0 ? style.max_width : 9999;
        result = std::max(style.min_width, std::min(value, most));
    }
    // Kept only when nothing changed while it was worked out.
    if (size_changes == at) {
        width_known = result;
        width_at = at;
    }
    return result;
}

void Widget::SizesChangedHere(bool widths_too) {
    height_at = 0;
    std::vector<Widget*> pending;
    if (widths_too) {
        width_at = 0;
        for (const std::shared_ptr<Widget>& child : children) pending.push_back(child.get());
    }
    while (!pending.empty()) {
        Widget* w = pending.back();
        pending.pop_back();
        if (w->width_at != size_changes) continue;
        w->width_at = 0;
        for (const std::shared_ptr<Widget>& child : w->children) pending.push_back(child.get());
    }
    Widget* p = GetParent();
    if (p) p->HeightChangedBelow(this);
    for (; p && p->height_at == size_changes; p = p->GetParent()) {
        p->height_at = 0;
        if (Widget* above = p->GetParent()) above->HeightChangedBelow(p);
    }
    ++placement_changes;
}

int Widget::GetHeight() {
    SizeScope scope;
    if (height_at == size_changes) return height_known;
    ApplyStyle(false);
    const std::uint64_t at = size_changes;
    int result;
    if (height != 0) {
        result = height;
    } else if (style.height != 0) {
        result = style.height;
    } else if (image) {
        result = math::SaturatedInt(image->height() * std::fabs(uv.max.y - uv.min.y));
    } else if (text_surface) {
        result = GetTextHeight();
    } else {
        // The descendants whose heights are not known, each after its own children.
        if (!children.empty()) {
            std::vector<std::pair<Widget*, bool>> pending;
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending.emplace_back(it->get(), false);
            while (!pending.empty()) {
                auto [w, expanded] = pending.back();
                if (w->height_at == size_changes) {
                    pending.pop_back();
                } else if (!expanded) {
                    pending.back().second = true;
                    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
                        if ((*it)->height_at != size_changes) pending.emplace_back(it->get(), false);
                } else {
                    pending.pop_back();
                    w->GetHeight();
                }
            }
        }
        // The children in rows of `columns`, each row as high as its highest child; absolute,
        // fixed and hidden children count 0.
        std::int64_t total = 0;
        int row = 0, in_row = 0;
        for (const std::shared_ptr<Widget>& child : children) {
            row = std::max(row, child->GetOuterHeight(false));
            if (++in_row == columns) {
                total += row;
                row = in_row = 0;
            }
        }
        result = math::SaturatedInt(double(total + row));
    }
    if (size_changes == at) {
        height_known = result;
        height_at = at;
    }
    return result;
}

int Widget::GetTextWidth() {
    ApplyStyle(false);
    if (text.empty() || style.font.family.empty()) return 0;
    return MeasureText(DrawnText(), style.font.family, style.font.size,
                       style.max_width != 0 ? style.max_width : 9999, style.letter_spacing);
}

int Widget::GetTextHeight() {
    ApplyStyle(false);
    return text_size[1];
}

int Widget::GetOuterWidth() {
    SizeScope scope;
    ApplyStyle(false);
    const int w = GetWidth();
    return Sum({style.margin.left, style.borders.left.width, style.padding.left, w,
                style.padding.right, style.borders.right.width, style.margin.right});
}

int Widget::GetOuterHeight(bool all) {
    SizeScope scope;
    ApplyStyle(false);
    if (!all && (style.position == FIXED || style.position == ABSOLUTE || !HasFlag(Flags::Visible)))
        return 0;
    const int h = GetHeight();
    return Sum({style.margin.top, style.borders.top.width, style.padding.top, h,
                style.padding.bottom, style.borders.bottom.width, style.margin.bottom});
}

dim_t Widget::GetFrameSize() {
    SizeScope scope;
    ApplyStyle(false);
    return {GetOuterWidth(), GetOuterHeight(true)};
}

// --- grid placement ------------------------------------------------------------------------------

Widget::Cell Widget::Cell::After(int outer_height, int columns) const {
    const int tallest = std::max(row, outer_height);
    if (column + 1 < columns) return {y, column + 1, tallest, index + 1};
    return {y + tallest, 0, 0, index + 1};
}

void Widget::SetCell(const Cell& c, std::uint64_t stamp) {
    cell = c;
    cell_at = stamp;
    index_at = GetParent()->children_at;
}

void Widget::PlaceInGrid() {
    Widget* parent = GetParent();
    if (!parent) return;
    auto& siblings = parent->children;
    if (parent->grid_at == size_changes && std::next(parent->grid_last) != siblings.end() &&
        std::next(parent->grid_last)->get() == this && CellHolds()) {
        ++parent->grid_last;  // a walk that finds the cells kept keeps standing where it is
    } else if (!CellHolds() && !(parent->grid_at == size_changes && parent->grid_last->get() == this)) {
        auto at = parent->GridStart(this);
        if (at == siblings.end()) return;
        // Each sibling's cell from the one before it. A size read here may restyle a sibling
        // and change what cells depend on: then the cells written are kept only for this walk.
        const std::uint64_t scope = size_changes, stamp = placement_changes;
        parent->grid_last = at;
        parent->grid_at = scope;
        while (at->get() != this) {
            Widget* before = at->get();
            const int height = before->GetOuterHeight(false);
            const Cell next = before->cell.After(height, parent->columns);
            (*++at)->SetCell(next, stamp);
            if (parent->grid_at == scope) parent->grid_last = at;
        }
        if (size_changes != scope) parent->grid_at = 0;
    }
    const int n = parent->columns;
    layout_offset = math::Vector2(float(std::int64_t(parent->GetWidth() / n) * cell.column), float(cell.y));
}

std::list<std::shared_ptr<Widget>>::iterator Widget::GridStart(Widget* child) {
    // The walk goes on from where it stands when the child comes after it (siblings placed by
    // position alone are passed over, not placed).
    if (grid_at == size_changes)
        for (auto it = std::next(grid_last); it != children.end(); ++it)
            if (it->get() == child) return grid_last;
    auto start = children.end(), it = children.begin();
    for (; it != children.end() && it->get() != child; ++it)
        if ((*it)->CellHolds()) start = it;
    if (it == children.end()) return it;  // not among the children: no cell
    if (start != children.end()) return start;
    // Nothing kept before it: the first cell starts the grid.
    children.front()->SetCell(Cell(), placement_changes);
    return children.begin();
}

void Widget::HeightChangedBelow(Widget* child) {
    if (grid_at != size_changes || grid_last->get() == child) return;
    // Only a sibling before the one the walk stands on counts. Every sibling before it had its
    // cell written since the children last changed; a sibling whose cell was not has not been
    // reached.
    if (child->index_at == children_at && child->cell.index < (*grid_last)->cell.index)
        grid_at = 0;
}

// --- layout --------------------------------------------------------------------------------------

bool Widget::UpdateTransform() {
    if (!layout_dirty) return false;
    SizeScope scope;
    // The dirty ancestors in a row above this widget are laid out first, from the top down.
    std::vector<Widget*> dirty{this};
    for (Widget* w = GetParent(); w && w->layout_dirty; w = w->GetParent()) dirty.push_back(w);
    for (auto it = dirty.rbegin(); it != dirty.rend(); ++it) (*it)->Layout();
    return true;
}

const math::Matrix& Widget::GetWorldMatrix() {
    UpdateTransform();
    return world_matrix;
}

const math::Matrix& Widget::GetLocalMatrix() {
    UpdateTransform();
    return local_matrix;
}

void Widget::Layout() {
    SizeScope scope;
    layout_dirty = false;
    ApplyStyle(false);
    const Style& s = style;

    const float ow = float(GetOuterWidth()), oh = float(GetOuterHeight(true));
    const float half_x = ow * 0.5f, half_y = oh * 0.5f;

    // Turn and scale about the centre of the outer box; without either, its top-left corner
    // lands at the origin.
    const float origin_x = float(s.left) + position.x + layout_offset.x;
    const float origin_y = float(s.top) + position.y + layout_offset.y;
    math::Matrix local = Translation(origin_x + half_x, origin_y + half_y);
    if (transform_mask & 2) local = local * math::Matrix(rotation);
    if (transform_mask & 4) {
        math::Matrix scaling;
        math::Matrix::Scaling(scaling, scale.x, scale.y, 1);
        local = local * scaling;
    }
    local_matrix = local * Translation(-half_x, -half_y);

    Widget* parent = GetParent();
    if (parent && s.position != FIXED) {
        const Style& p = parent->style;
        const math::Matrix& parent_world = parent->GetWorldMatrix();
        world_matrix = parent_world *
                       Translation(float(Sum({p.margin.left, p.borders.left.width, p.padding.left})),
                                   float(Sum({p.margin.top, p.borders.top.width, p.padding.top}))) *
                       local_matrix;
    } else {
        world_matrix = local_matrix;
    }

    // The height of a widget with a text is its laid-out text's: a text laid out anew (or
    // gone) changes what the sizes hold.
    const bool had_text = text_surface != nullptr;
    const int had_height = text_size[1];
    Clear();
    text_surface = nullptr;
    int w = GetWidth();
    text_size[0] = text_size[1] = 0;

    const int content_left = Sum({s.margin.left, s.borders.left.width, s.padding.left});
    const int content_top = Sum({s.margin.top, s.borders.top.width, s.padding.top});
    const math::Color wc = GetWorldColor();

    if (!text.empty() && !s.font.family.empty()) {
        const math::Matrix tm = world_matrix * Translation(float(content_left), float(content_top));
        const std::string_view drawn = DrawnText();
        const std::string shown = (s.font.style == FONT_ITALIC ? "~i" : "") + std::string(drawn);
        IOverlay::TextStyle ts;
        ts.align = s.text.align;
        ts.white_space = s.white_space;
        ts.width = w;
        ts.line_height = s.line_height;
        ts.size = s.font.size;
        ts.letter_spacing = s.letter_spacing;
        ts.shuffle = textshuffle;

        text_surface = AddText(shown, tm, s.font.family, {s.color_min * wc, s.color_max * wc},
                               {s.highlight_color_min * wc, s.highlight_color_max * wc}, ts,
                               text_size);
        const math::Color outline = s.text.outline.color * wc, shadow = s.text.shadow.color * wc;
        auto pass = [&](float dx, float dy, const math::Color& c, const math::Color& h) {
            AddText(shown, tm * Translation(dx, dy), s.font.family, {c, c}, {h, h}, ts, nullptr);
        };
        if (s.text.outline.h != 0) {
            pass(float(s.text.outline.h), 0, outline, shadow);
            pass(float(-s.text.outline.h), 0, outline, shadow);
        }
        if (s.text.outline.v != 0) {
            pass(0, float(s.text.outline.v), outline, shadow);
            pass(0, float(-s.text.outline.v), outline, shadow);
        }
        if (s.text.shadow.h != 0 || s.text.shadow.v != 0)
            pass(float(s.text.shadow.h), float(s.text.shadow.v), shadow, shadow);
        w = GetWidth();
    }
    if ((text_surface != nullptr) != had_text || text_size[1] != had_height)
        SizesChangedHere(false);
    const int h = GetHeight();

    if (image)
        AddImage(Drawable(image),
                 math::Box2(float(content_left), float(content_top),
                            float(Sum({content_left, w})), float(Sum({content_top, h}))),
                 uv, wc, &world_matrix);

    const int inner_w = Sum({s.padding.left, w, s.padding.right});
    const int inner_h = Sum({s.padding.top, h, s.padding.bottom});
    AddBorderImage(inner_w, inner_h, wc);

    if (s.background_image || s.background_color.internal >> 24 != 0) {
        const std::int64_t bp = s.background_padding;
        const float left = float(Sum({s.margin.left, bp})), top = float(Sum({s.margin.top, bp}));
        const float right =
            float(Sum({s.margin.left, s.borders.left.width, inner_w, s.borders.right.width, -bp}));
        const float bottom =
            float(Sum({s.margin.top, s.borders.top.width, inner_h, s.borders.bottom.width, -bp}));
        math::Box2 tex(0, 0, 0, 0);
        if (s.background_image)
            tex = math::Box2(0, 0, (right - left) / Extent(s.background_image->width()),
                             (bottom - top) / Extent(s.background_image->height()));
        AddImage(s.background_image ? Drawable(s.background_image) : BlankMaterial(),
                 math::Box2(left, top, right, bottom), tex,
                 s.background_image ? wc : wc * s.background_color, &world_matrix);
    }

    ReverseSurfaces();
}

// --- border image --------------------------------------------------------------------------------

void Widget::AddBorderImage(int inner_w, int inner_h, const math::Color& wc) {
    const Style& s = style;
    const std::shared_ptr<const IMaterial>& border = s.borders.image;
    const int repeat = s.repeat;
    if (!border || repeat < IOverlay::ROUND || repeat > IOverlay::STRETCH) return;
    const float tw = Extent(border->width()), th = Extent(border->height());
    const float cut_x[4] = {0, s.borders.left.width / tw, 1 - s.borders.right.width / tw, 1};
    const float cut_y[4] = {0, s.borders.top.width / th, 1 - s.borders.bottom.width / th, 1};
    const int widths[3] = {s.borders.left.width, inner_w, s.borders.right.width};
    const int heights[3] = {s.borders.top.width, inner_h, s.borders.bottom.width};
    // The cells and tiles, in the order they are cut; kept from call to call.
    static std::vector<ImagePiece> pieces;
    pieces.clear();
    double tiles = 0;
    float x = float(s.margin.left);
    for (int i = 0; i < 3; ++i) {
        float y = float(s.margin.top);
        const float cw = float(widths[i]);
        for (int j = 0; j < 3; ++j) {
            const float ch = float(heights[j]);
            const float u0 = cut_x[i], u1 = cut_x[i + 1], v0 = cut_y[j], v1 = cut_y[j + 1];
            // A slice of no pixels would never advance the tiles: it gets none.
            const float sw = (u1 - u0) * tw, sh = (v1 - v0) * th;
            const bool tiled = repeat != IOverlay::STRETCH;
            const double cell_tiles = tiled && sw > 0 && sh > 0 && cw > 0 && ch > 0
                                          ? std::ceil(double(cw) / sw) * std::ceil(double(ch) / sh)
                                          : 0;
            if (!tiled || tiles + cell_tiles > kMaxBorderTiles) {
                if (tiled && !tiles_logged) {
                    if (IClientFramework* framework = GetFramework())
                        framework->Log(LogLevel::Warning,
                                       "Widget %s: a border image cell of %.0f tiles passes the %.0f a widget "
                                       "draws; it is drawn as one piece",
                                       id.c_str(), cell_tiles, kMaxBorderTiles);
                    tiles_logged = true;
                }
                // A slice that is the whole texture tiles by the texture's own wrap in one piece.
                math::Box2 slice(u0, v0, u1, v1);
                if (tiled && cell_tiles > 0 && u0 == 0 && u1 == 1 && v0 == 0 && v1 == 1)
                    slice = math::Box2(0, 0, cw / sw, ch / sh);
                pieces.push_back({math::Box2(x, y, x + cw, y + ch), slice});
            } else if (cell_tiles > 0) {
                tiles += cell_tiles;
                for (float t = 0; t < cw; t += sw) {
                    const float right = std::min(t + sw, cw);
                    for (float q = 0; q < ch; q += sh) {
                        const float bottom = std::min(q + sh, ch);
                        math::Box2 slice(u0, v0, u1, v1);
                        if (repeat == IOverlay::ROUND) {
                            slice.max.x = u0 + (u1 - u0) * ((right - t) / sw);
                            slice.max.y = v0 + (v1 - v0) * ((bottom - q) / sh);
                        }
                        pieces.push_back({math::Box2(x + t, y + q, x + right, y + bottom), slice});
                    }
                }
            }
            y += ch;
        }
        x += cw;
    }
    // One surface for them all, as many as one draw takes. The widget's surfaces are turned
    // around once laid out, so each holds its pieces last first: they draw in the order cut.
    constexpr std::size_t kMostASurface = RenderLists::MaxBatchQuads;
    for (std::size_t first = 0; first < pieces.size(); first += kMostASurface) {
        const std::size_t count = std::min(kMostASurface, pieces.size() - first);
        std::reverse(pieces.begin() + first, pieces.begin() + first + count);
        AddImagePieces(Drawable(border), &pieces[first], count, wc, &world_matrix);
    }
}

}  // namespace client
