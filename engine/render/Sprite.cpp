// The sprite: its size, animation, update, picking and drawing.
//
// Sections:
//   animation
//   size
//   update
//   picking and drawing
#include "render/Sprite.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "IFramework.h"
#include "IRenderer.h"
#include "Manager.h"
#include "core/Client.h"
#include "foundation/framework.h"
#include "foundation/math/Scalar.h"
#include "foundation/strings.h"
#include "render/Material.h"

namespace client {

namespace {

constexpr float kPi = 3.14159265358979323846f;

std::shared_ptr<ICamera> CurrentCamera() {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IClientScene> scene = framework ? framework->GetScene() : nullptr;
    return scene ? scene->GetCamera() : nullptr;
}

// The same camera without a share of it, for the update: no script runs between this look-up
// and the update's last use of it, so nothing can replace it meanwhile.
ICamera* PeekCurrentCamera() {
    IClientFramework* framework = GetFramework();
    IClientScene* scene = framework ? framework->PeekScene() : nullptr;
    return scene ? scene->PeekCamera() : nullptr;
}

math::Vector3 Normalized(const math::Vector3& v) {
    math::Vector3 r;
    return math::Vector3::Normalize(r, v);
}

math::Vector3 Cross(const math::Vector3& a, const math::Vector3& b) {
    math::Vector3 r;
    return math::Vector3::Cross(r, a, b);
}

// An angle in degrees reduced to [0, 360); not-a-number stays so and lies in no sector.
float Reduce(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0)
        r += 360.0f;
    if (r >= 360.0f)
        r -= 360.0f;
    return r;
}

// Whether a lies in [from, to), all three reduced; a range that wraps past 360 holds the
// angles at or after its start and those before its end.
bool InRange(float a, float from, float to) {
    a = Reduce(a);
    from = Reduce(from);
    to = Reduce(to);
    if (from <= to)
        return from <= a && a < to;
    return a >= from || a < to;
}

// The frame index a position selects, the position taken as an unsigned whole number.
std::size_t WrappedIndex(float position, std::size_t count) {
    if (!std::isfinite(position))
        position = 0;
    const auto whole = static_cast<std::int64_t>(std::floor(position));
    return static_cast<std::uint32_t>(whole) % count;
}

// World units per logical screen pixel at p. An orthogonal camera's GetScaleAt is that; a
// perspective camera's is not (it is the negative depth over the cosine of the whole field of
// view, hundreds of units at a usual distance), which made every fixed-size sprite huge and
// moved every sprite by hundreds of units when snapping it to the pixels. Under a perspective
// camera the sprite measures the pixel at p itself.
float PixelScale(ICamera& camera, const math::Vector3& p) {
    if (camera.GetProjection() == ICamera::Orthogonal)
        return camera.GetScaleAt(p);
    const float depth = math::Vector3::Dot(p - camera.GetEye(), camera.GetDirection());
    const int height = camera.GetHeight();
    return height > 0 ? 2 * depth * std::tan(camera.GetFov() * kPi / 360.0f) / static_cast<float>(height) : 0.0f;
}

}  // namespace

Sprite::Sprite(const std::string& id, const math::Vector3& position,
               const math::Vector3& scale, const math::Color& color, const math::Vector2& size_,
               const std::string& source_, int flags_, int frame_, const math::Vector2& slice_,
               float offset_, Align align_, const std::string& animation_name)
    : Entity(id, position, math::Quaternion(0, 0, 0, 1), scale, color),
      align(align_),
      source(source_),
      size(size_),
      slice(slice_),
      sprite_flags(flags_),
      frame(static_cast<float>(frame_)),
      offset(offset_) {
    surface.vertices = vertices;
    surface.indices = indices;

    file = io::LoadSpriteFile(source);
    if (file->valid && file->default_animation) {
        animation = file->default_animation;
        current_frame = animation->frames.empty() ? nullptr : &animation->frames.front();
    }

    const std::string material_name = shared::StripExtension(source);
    IClientFramework* framework = GetFramework();
    std::shared_ptr<Manager<IResource>> resources = framework ? framework->GetResources() : nullptr;
    if (resources)
        material = resources->Get<Material>(material_name);
    if (!material)
        throw std::runtime_error("Error loading material " + material_name + ".");
    surface.material = material;

    render_hook = [this](IClientScene* scene) { Render(scene); };
    intersect_hook = [this](const math::Line& ray) { return IntersectRay(ray); };
    update_hook = [this](float dt) { Update(dt); };

    if (!animation_name.empty()) {
        SetAnimation(animation_name);
        frame = static_cast<float>(frame_);
    }
}

Sprite::~Sprite() = default;


// --- animation -----------------------------------------------------------------------------------

bool Sprite::SetAnimation(const std::string& name) {
    const io::SpriteFile::Animation* found = file ? file->Find(name) : nullptr;
    if (!found)
        return false;
    animation = found;
    current_frame = found->frames.empty() ? nullptr : &found->frames.front();
    frame = 0;
    rate = static_cast<float>(found->rate);
    return true;
}

bool Sprite::PlayAnimation(const std::string& name) {
    const io::SpriteFile::Animation* remembered = animation;
    const bool done = SetAnimation(name);
    if (done && !return_animation)
        return_animation = remembered;
    return done;
}

Sprite::frame_info_t Sprite::GetFrameInfo(const std::string& name, int index) const {
    frame_info_t info;
    const io::SpriteFile::Animation* found = file ? file->Find(name) : nullptr;
    // A negative index names no frame (it would otherwise wrap to a huge unsigned one).
    if (!found || index < 0 || static_cast<std::size_t>(index) >= found->frames.size())
        return info;
    const io::SpriteFile::Frame& f = found->frames[static_cast<std::size_t>(index)];
    info.rect = rect_t{f.rect.left, f.rect.top, f.rect.right, f.rect.bottom};
    info.pack = math::Box2(f.pack[0], f.pack[1]);
    return info;
}

void Sprite::SetFrame(int n) {
    frame = static_cast<float>(n);
    if (!animation || animation->frames.empty()) {
        current_frame = nullptr;
        return;
    }
    current_frame = &animation->frames[static_cast<std::uint32_t>(n) % animation->frames.size()];
}

int Sprite::GetFrame() const { return static_cast<int>(std::floor(frame)); }
float Sprite::GetRate() const { return std::floor(rate); }
int Sprite::GetCount() const { return animation ? static_cast<int>(animation->frames.size()) : 1; }
std::string Sprite::GetAnimationName() const { return animation ? animation->name : std::string(); }

bool Sprite::Advance(float dt) {
    if (!animation || animation->frames.empty() || pause)
        return true;
    const std::size_t frames = animation->frames.size();
    const float count = static_cast<float>(frames);
    frame += rate * dt;
    if (!std::isfinite(frame))
        frame = 0;
    if (frame >= count) {
        FireEvent(AnimationFinished);
        if (return_animation) {
            animation = return_animation;
            return_animation = nullptr;
            frame = 0;
            return false;
        }
        // All whole counts at once: far past the end, taking one count at a time would no
        // longer change the float and never end.
        frame = std::fmod(frame, count);
    } else if (frame < 0) {
        // Playing backwards wraps to the end rather than indexing before the first frame.
        frame = std::fmod(frame, count) + count;
        if (frame >= count)
            frame = 0;
    }
    std::size_t index = static_cast<std::size_t>(frame);
    if (index >= frames)
        index = frames - 1;
    current_frame = &animation->frames[index];
    return true;
}

// --- size ----------------------------------------------------------------------------------------

math::Vector2 Sprite::GetSize() const {
    if (size.x <= 1 && size.y <= 1 && material && material->GetLayerCount() >= 1) {
        if (current_frame)
            return math::Vector2(static_cast<float>(current_frame->size.width),
                                 static_cast<float>(current_frame->size.height));
        return math::Vector2(static_cast<float>(material->width()), static_cast<float>(material->height()));
    }
    return size;
}

math::Vector2 Sprite::GetWorldSize() const {
    if (sprite_flags & NonFixed)
        return GetSize();
    std::shared_ptr<ICamera> camera = CurrentCamera();
    if (!camera)
        return GetSize();
    Entity& self_entity = const_cast<Sprite&>(*this);
    return WorldSize(PixelScale(*camera, self_entity.GetWorldMatrix().GetTranslation()));
}

math::Vector2 Sprite::WorldSize(float sc) const {
    const math::Vector2 natural = GetSize();
    if (sprite_flags & NonFixed)
        return natural;
    return math::Vector2(natural.x * sc, natural.y * sc);
}

// --- update --------------------------------------------------------------------------------------

namespace {

// The axes depend only on the world matrix without its translation and on the camera's two
// directions. Sprites of one scene mostly share all three (unrotated, unscaled, one camera),
// so the last axes are kept with the exact inputs they came from: a sprite whose inputs are
// the same bit for bit gets exactly the axes the computation would give, without the inverse.
struct AxesInputs {
    float rotation[13];  // the world matrix's first three rows and its last element
    math::Vector3 direction, up;
};
static_assert(sizeof(AxesInputs) == 19 * sizeof(float), "compared byte by byte");

struct AxesMemo {
    bool valid = false;
    AxesInputs inputs;
    math::Vector3 R, Y;
};
AxesMemo axes_memo;  // main thread only, as every update

// The billboard's right and downward axes in the entity's local frame.
void BillboardAxes(ICamera& camera, const math::Vector3& direction, const math::Matrix& world, math::Vector3& R,
                   math::Vector3& Y) {
    AxesInputs inputs;
    std::memcpy(inputs.rotation, world.m, 12 * sizeof(float));
    inputs.rotation[12] = world.m[15];
    inputs.direction = direction;
    inputs.up = camera.GetYaw();
    if (axes_memo.valid && math::SameBits(inputs, axes_memo.inputs)) {
        R = axes_memo.R;
        Y = axes_memo.Y;
        return;
    }
    math::Matrix rotation = world;
    rotation.SetTranslation(math::Vector3(0, 0, 0));
    math::Matrix inverse;
    math::Matrix::Invert(inverse, rotation);
    const math::Vector3 D = (-direction) * inverse;
    const math::Vector3 U = inputs.up * inverse;
    R = Normalized(Cross(D, -U));
    Y = Normalized(Cross(D, -R));
    axes_memo.inputs = inputs;
    axes_memo.R = R;
    axes_memo.Y = Y;
    axes_memo.valid = true;
}

void Place(vertex_t& v, const math::Vector3& local, const math::Matrix& world, float u, float t) {
    v.position = ToFloat3(local * world);
    v.uv0 = {u, t};
}

}  // namespace

void Sprite::Update(float dt) {
    if (!Advance(dt))
        return;

    // One look-up of the camera for the whole update.
    ICamera* const camera = PeekCurrentCamera();
    math::Vector3 d(0, 0, 0);
    float f = 0;
    const math::Matrix& world = GetWorldMatrix();
    const math::Vector3 p = world.GetTranslation();

    if (material && camera) {
        // Source rectangle and box.
        float w, h;
        float x0 = 0, y0 = 0, x1, y1;
        if (current_frame) {
            w = static_cast<float>(current_frame->size.width);
            h = static_cast<float>(current_frame->size.height);
            x0 = static_cast<float>(current_frame->rect.left);
            y0 = static_cast<float>(current_frame->rect.top);
            x1 = static_cast<float>(current_frame->rect.right);
            y1 = static_cast<float>(current_frame->rect.bottom);
        } else {
            w = static_cast<float>(material->width());
            h = static_cast<float>(material->height());
            x1 = w;
            y1 = h;
        }
        if (animation && !animation->frames.empty()) {
            const io::SpriteFile::Frame& boxed = animation->frames[WrappedIndex(frame, animation->frames.size())];
            x0 = static_cast<float>(boxed.rect.left);
            y0 = static_cast<float>(boxed.rect.top);
            x1 = static_cast<float>(boxed.rect.right);
            y1 = static_cast<float>(boxed.rect.bottom);
        }

        const float sc = PixelScale(*camera, p);
        IRenderer* renderer = Process().renderer;
        const RendererInfo* info = renderer ? renderer->GetInfo() : nullptr;
        const float hp = info && info->half_pixel_offset ? 0.0f : 0.5f;
        const math::Vector2 ho(static_cast<std::int64_t>(w) % 2 == 0 ? 0.5f : 0.0f,
                               static_cast<std::int64_t>(h) % 2 == 0 ? 0.5f : 0.0f);
        // The world size measures the pixel at the same place with the same camera: sc.
        const math::Vector2 WS = WorldSize(sc);
        // The camera's direction serves the axes, the offset and the sort depth alike.
        d = camera->GetDirection();

        math::Vector3 R, Y;
        BillboardAxes(*camera, d, world, R, Y);

        const math::Vector2 s = camera->GetScreenCoords(p);
        // The y component adds the half pixel twice, as it always has.
        const math::Vector2 snap(std::floor(s.x + 0.5f) - s.x + hp, std::floor(s.y + 0.5f) - s.y + 2 * hp);

        math::Vector2 P0(WS.x * (x0 / w - 0.5f) + (snap.x - ho.x) * sc, WS.y * (y0 / h - 0.5f) + (snap.y - ho.y) * sc);
        math::Vector2 P1(WS.x * (x1 / w - 0.5f) + (snap.x - ho.x) * sc, WS.y * (y1 / h - 0.5f) + (snap.y - ho.y) * sc);
        P1.x = P0.x + (P1.x - P0.x) * active_rect.max.x;
        const math::Box2& T = active_rect;

        Place(vertices[0], R * P0.x + Y * P0.y, world, T.min.x, T.min.y);
        Place(vertices[1], R * P1.x + Y * P0.y, world, T.max.x, T.min.y);
        Place(vertices[2], R * P1.x + Y * P1.y, world, T.max.x, T.max.y);
        Place(vertices[3], R * P0.x + Y * P1.y, world, T.min.x, T.max.y);

        // The plane projection, made only when a branch below flattens something.
        math::Matrix S;
        auto projection = [&]() -> const math::Matrix& {
            math::Vector4 light;
            if (camera->GetProjection() == ICamera::Orthogonal) {
                const math::Vector3 E = p + d * 10000000.0f;
                light = math::Vector4(E.x, E.y, E.z, 1);
            } else {
                const math::Vector3 E = camera->GetEye();
                light = math::Vector4(E.x, E.y, E.z, 0);
            }
            math::Vector4 plane;
            if (align == AxisX)
                plane = math::Vector4(-1, 0, 0, p.x + 0.001f);
            else if (align == AxisY)
                plane = math::Vector4(0, -1, 0, p.y + 0.001f);
            else
                plane = math::Vector4(0, 0, -1, p.z + 0.001f);
            math::Matrix::Shadow(S, light, plane);
            return S;
        };

        int index_count = 0;
        int reached = 4;
        const bool sliced = std::fabs(slice.x) >= 0.001f || std::fabs(slice.y) >= 0.001f;
        if (sliced) {
            const math::Matrix* flatten = align != Camera ? &projection() : nullptr;
            index_count = BuildSlice(R, Y, P0, P1, flatten);
            reached = index_count ? 7 : 0;
        } else if (align == Camera && (!(sprite_flags & LShape) || P1.y <= 0)) {
            const std::uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
            std::copy(quad, quad + 6, indices);
            index_count = 6;
        } else {
            const math::Matrix& flatten = projection();
            for (int i = 0; i < 4; ++i) {
                vertices[4 + i] = vertices[i];
                vertices[4 + i].position = ToFloat3(FromFloat3(vertices[i].position) * flatten);
            }
            const float t0 = -P0.y / (P1.y - P0.y);
            Place(vertices[8], R * P1.x, world, T.max.x, t0);
            Place(vertices[9], R * P0.x, world, T.min.x, t0);
            if ((sprite_flags & LShape) && P0.y < 0) {
                const std::uint16_t bent[12] = {0, 1, 8, 8, 9, 0, 9, 8, 7, 7, 8, 6};
                std::copy(bent, bent + 12, indices);
                index_count = 12;
                reached = 10;
            } else {
                const std::uint16_t flat[6] = {4, 5, 6, 6, 7, 4};
                std::copy(flat, flat + 6, indices);
                index_count = 6;
                reached = 8;
            }
        }

        const math::Color colour = GetWorldColor();
        surface.colour = colour.internal;
        switch (align) {
        case AxisX: f = offset / std::fabs(d.x); break;
        case AxisY: f = offset / std::fabs(d.y); break;
        case AxisZ: f = offset / std::fabs(d.z); break;
        default: f = offset; break;
        }
        const math::Vector3 push = d * f;

        // Steps 13 and 14 work on each of the ten vertices alone, so they are done vertex by
        // vertex: the pack's texture rectangle, then the colour and the offset.
        TailKey key;
        key.packed = current_frame ? 1u : 0u;
        const math::Vector2 none(0, 0);
        const math::Vector2& lt = current_frame ? current_frame->pack[0] : none;
        const math::Vector2& rb = current_frame ? current_frame->pack[1] : none;
        key.lt = lt;
        key.rb = rb;
        key.colour = colour.internal;
        key.push = push;
        auto finish = [&](vertex_t& v) {
            if (key.packed) {
                v.uv0.x = lt.x + (rb.x - lt.x) * v.uv0.x;
                v.uv0.y = lt.y + (rb.y - lt.y) * v.uv0.y;
            }
            v.colour = colour.internal;
            v.position.x += push.x;
            v.position.y += push.y;
            v.position.z += push.z;
        };
        for (int i = 0; i < 4; ++i)
            finish(vertices[i]);
        // A plain quad leaves vertices 4-9 to these two steps alone, which soon change them no
        // more (a zero offset, the whole texture, the same colour). Once one pass left them as
        // they were, a frame with the same inputs would too: it is skipped, and the six unused
        // vertices are not touched at all.
        const bool plain_quad = reached == 4 && !sliced;
        if (!plain_quad || !tail_settled || !math::SameBits(key, tail_key)) {
            bool unchanged = true;
            for (int i = 4; i < 10; ++i) {
                vertex_t& v = vertices[i];
                const vertex_t before = v;
                finish(v);
                unchanged = unchanged && math::SameBits(before, v);
            }
            tail_settled = plain_quad && unchanged;
            tail_key = key;
        }
        if (surface.material != material || surface.material.owner_before(material) ||
            material.owner_before(surface.material))
            surface.material = material;  // an unchanged material costs no reference counting
        surface.vertex_count = reached;
        surface.index_count = index_count;
    }

    surface.flags = static_cast<int>(GetFlags());
    surface.centre = ToFloat3(pivot);
    surface.depth = (sprite_flags & IgnoreOffset) || !camera ? 0.0f : camera->GetDistance(p + d * f);
}

int Sprite::BuildSlice(const math::Vector3& R, const math::Vector3& Y, const math::Vector2& P0,
                       const math::Vector2& P1, const math::Matrix* flatten) {
    const math::Matrix& world = GetWorldMatrix();
    float compass[2];
    const float angles[2] = {slice.x, slice.y};
    for (int k = 0; k < 2; ++k) {
        const float r = (90.0f - angles[k]) * kPi / 180.0f;
        math::Vector2 dir(innerspace.x.x * std::cos(r) + innerspace.y.x * std::sin(r),
                          innerspace.x.y * std::cos(r) + innerspace.y.y * std::sin(r));
        math::Vector2::Normalize(dir, dir);
        const float t = std::atan2(dir.y, dir.x);
        compass[k] = 90.0f - t * 180.0f / kPi;
        const float c = std::cos(t), s = std::sin(t);
        const float m = std::max(std::fabs(c), std::fabs(s));
        const float u = (c / m + 1) / 2, v = 1 - (s / m + 1) / 2;
        Place(vertices[4 + k], R * (P0.x + (P1.x - P0.x) * u) + Y * (P0.y + (P1.y - P0.y) * v), world, u, v);
    }
    Place(vertices[6], R * ((P0.x + P1.x) / 2) + Y * ((P0.y + P1.y) / 2), world, 0.5f, 0.5f);
    if (flatten)
        for (int i = 0; i < 7; ++i)
            vertices[i].position = ToFloat3(FromFloat3(vertices[i].position) * *flatten);

    const float c0 = compass[0], c1 = compass[1];
    if (!std::isfinite(c0) || !std::isfinite(c1))
        return 0;
    int n = 0;
    bool started = false;
    // Two turns at most: the end lies at most four sectors after the start.
    for (int k = 0; k < 8; ++k) {
        const float from = -45.0f + 90.0f * k, to = 45.0f + 90.0f * k;
        const std::uint16_t corner = static_cast<std::uint16_t>(k % 4), next = static_cast<std::uint16_t>((k + 1) % 4);
        bool holds_start = false;
        if (!started) {
            if (!InRange(c0, from, to))
                continue;
            indices[n++] = 4;
            started = holds_start = true;
        } else {
            indices[n++] = corner;
        }
        // An end at the start itself (360 degrees round, or none) is not before it, whatever
        // the rounding of the two angles.
        const float apart = Reduce(c1 - c0);
        const bool at_start = apart < 1e-3f || apart > 360.0f - 1e-3f;
        const bool ends = InRange(c1, from, to) && !(holds_start && !at_start && InRange(c1, from, c0));
        indices[n++] = ends ? 5 : next;
        indices[n++] = 6;
        if (ends)
            break;
    }
    return n;
}

// --- picking and drawing -------------------------------------------------------------------------

bool Sprite::IntersectRay(const math::Line& ray) {
    std::shared_ptr<ICamera> camera = CurrentCamera();
    if (!camera)
        return false;
    math::Vector3 R, Y;
    BillboardAxes(*camera, camera->GetDirection(), GetWorldMatrix(), R, Y);
    const math::Vector2 WS = GetWorldSize();
    vertex_t quad[6];
    Surface made = Surface::MakeQuad(quad, R * (WS.x / 2), Y * (WS.y / 2), math::Vector3(0, 0, 0));
    if (made.vertex_count != 6)
        return false;
    for (int t = 0; t < 2; ++t) {
        const math::Triangle triangle(FromFloat3(quad[3 * t].position), FromFloat3(quad[3 * t + 1].position),
                                      FromFloat3(quad[3 * t + 2].position));
        math::Vector3 hit;
        if (math::Intersects(ray, triangle, &hit)) {
            hit_point = hit;
            return true;
        }
    }
    return false;
}

// Besides the entity's: the quad's four vertices (the update writes them, the collection copies
// them), the first indices, the surface, and for the update the sprite's own settings.
void Sprite::PrefetchAdded(Walk walk) const {
    PrefetchBytes(indices, 6 * sizeof(indices[0]));
    if (walk != Walk::Update) {
        PrefetchBytes(vertices, 4 * sizeof(vertex_t));
        PrefetchBytes(&surface, sizeof surface);
        return;
    }
    PrefetchBytes<true>(vertices, 4 * sizeof(vertex_t));
    PrefetchBytes<true>(&surface, sizeof surface);
    const char* first = reinterpret_cast<const char*>(&align);
    PrefetchBytes(first, reinterpret_cast<const char*>(&pause + 1) - first);
    first = reinterpret_cast<const char*>(&offset);
    PrefetchBytes(first, reinterpret_cast<const char*>(&tail_settled + 1) - first);
}

void Sprite::Render(IClientScene* scene) {
    if (scene && surface.index_count > 0)
        scene->Draw(&surface, nullptr);
}

}  // namespace client
