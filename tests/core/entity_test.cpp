// The entity's own data: identifiers, flags, transform, colour, hooks and replication entries.
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>
#include "support/EntityTesting.h"
#include "foundation/strings.h"

using client::Entity;
using Flags = client::Entity::Flags;
using test::Make;
using test::Probe;

namespace {

math::Quaternion AboutZ(float degrees) {
    // Half the angle in radians, since a unit quaternion about an axis holds the sine and cosine
    // of half the turn; for 90 degrees both z and w come out near 0.7071.
    const float half = degrees * 3.14159265f / 360.0f;
    return math::Quaternion(0, 0, std::sin(half), std::cos(half));
}

// Each construction takes the next uid, and every '#' in the identifier is replaced by it:
// "Object#" with 7 gives "Object7", and the next entity's "#-#" with 8 gives "8-8".
TEST(EntityIdentity, HashesNumberTheIdentifierWithTheUid) {
    Entity::SetNextUid(7);
    auto a = Make("Object#");
    EXPECT_EQ(a->GetId(), "Object7");
    EXPECT_EQ(a->GetUid(), 7);
    auto b = Make("#-#");
    EXPECT_EQ(b->GetUid(), 8);
    EXPECT_EQ(b->GetId(), "8-8");
    auto c = Make("plain");
    EXPECT_EQ(c->GetId(), "plain");
    // An identifier without '#' is kept as given, and its hash is that of the plain string.
    EXPECT_EQ(c->GetIdHash(), shared::HashString("plain"));
}

// Past INT_MAX the counter goes on at INT_MIN, and the negative number, minus sign included, goes
// into the identifier.
TEST(EntityIdentity, TheUidCounterWrapsToTheSmallestNumber) {
    Entity::SetNextUid(INT_MAX);
    auto last = Make("E#");
    auto wrapped = Make("E#");
    EXPECT_EQ(last->GetUid(), INT_MAX);
    EXPECT_EQ(wrapped->GetUid(), INT_MIN);
    EXPECT_EQ(wrapped->GetId(), "E" + std::to_string(INT_MIN));
}

// Make returns shared pointers, so leaving the inner scope destroys both entities and the count
// drops back by two.
TEST(EntityIdentity, LiveCountFollowsConstructionAndDestruction) {
    const int before = Entity::GetLiveCount();
    {
        auto a = Make();
        auto b = Make();
        EXPECT_EQ(Entity::GetLiveCount(), before + 2);
    }
    EXPECT_EQ(Entity::GetLiveCount(), before);
}

TEST(EntityFlags, NewEntityIsVisibleEnabledAndNoclip) {
    auto e = Make();
    // The expected value is the default flag word; the checks below read it through the accessors.
    EXPECT_EQ(e->GetFlags(), 0x46u);
    EXPECT_TRUE(e->IsVisible());
    // HasFlag with a mask of two bits is false here although Visible is set, so it holds only when
    // every bit of the mask is set.
    EXPECT_FALSE(e->HasFlag(Flags::Hovered | Flags::Visible));
    EXPECT_EQ(e->GetBoundingBox().min, math::Vector3(0, 0, 0));
    EXPECT_EQ(e->GetBoundingBox().max, math::Vector3(0, 0, 0));
    // With an all-zero bounding box, a line straight through the origin does not hit the entity.
    EXPECT_FALSE(e->Intersect(math::Line(math::Vector3(0, 0, -5), math::Vector3(0, 0, 5))));
}

TEST(EntityFlags, EnabledNoScissorAndNoUpdateCascade) {
    for (std::uint32_t bit : {std::uint32_t(Flags::Enabled), std::uint32_t(Flags::NoScissor),
                              std::uint32_t(Flags::NoUpdate)}) {
        auto root = Make(), child = Make(), grandchild = Make();
        root->AddChild(child);
        child->AddChild(grandchild);
        // The grandchild's bit is flipped first, so each step below shows the root's value
        // overwriting a descendant's own, in both directions.
        grandchild->SetFlag(bit, !grandchild->HasFlag(bit));  // differ on its own first
        root->SetFlag(bit, false);
        EXPECT_FALSE(child->HasFlag(bit)) << bit;
        EXPECT_FALSE(grandchild->HasFlag(bit)) << bit;
        root->SetFlag(bit, true);
        EXPECT_TRUE(grandchild->HasFlag(bit)) << bit;
    }
    // Other bits stay with the entity that got them.
    auto root = Make(), child = Make();
    root->AddChild(child);
    // NoColor is not cascaded: it stays on the root alone.
    root->SetFlag(Flags::NoColor, true);
    EXPECT_FALSE(child->HasFlag(Flags::NoColor));
}

TEST(EntityFlags, HoveredNeedsEnabledAndGoesIntoTheRootsList) {
    test::StartPython();
    test::World world;
    auto root = Make(), child = Make();
    root->AddChild(child);
    child->SetFlag(Flags::Hovered, true);
    EXPECT_TRUE(child->HasFlag(Flags::Hovered));
    ASSERT_EQ(root->GetHoverList().size(), 1u);
    EXPECT_EQ(root->GetHoverList().front(), child);
    child->SetFlag(Flags::Hovered, false);
    EXPECT_TRUE(root->GetHoverList().empty());

    // While disabled, setting Hovered is refused, and the root's hover list stays empty.
    child->SetFlag(Flags::Enabled, false);
    child->SetFlag(Flags::Hovered, true);
    EXPECT_FALSE(child->HasFlag(Flags::Hovered));
    EXPECT_TRUE(root->GetHoverList().empty());
}

TEST(EntityTransform, NearlyZeroPartsLeaveTheMaskClear) {
    auto e = Make();
    EXPECT_EQ(e->GetTransformMask(), 0u);
    // 0.0005 counts as zero: no mask bit is set and the world matrix gets no translation, while
    // 0.002 below does count.
    e->SetPosition(math::Vector3(0.0005f, 0, 0));
    EXPECT_EQ(e->GetTransformMask(), 0u);
    EXPECT_FLOAT_EQ(e->GetWorldMatrix()(3, 0), 0.0f);  // no translation at all
    e->SetPosition(math::Vector3(0.002f, 0, 0));
    e->SetRotation(AboutZ(90));
    e->SetScale(math::Vector3(1, 1, 2));
    // With position, rotation and scale all set, the mask reads 7.
    EXPECT_EQ(e->GetTransformMask(), 7u);
    const math::Matrix& local = e->GetLocalMatrix();
    EXPECT_NEAR(local(2, 2), 2.0f, 1e-5);
    // Row 0 is the turned front: 90 degrees about z moves x onto y. Translation sits in row 3, so
    // the matrices are laid out for row vectors.
    EXPECT_NEAR(local(0, 1), 1.0f, 1e-5);  // front turned onto y
    EXPECT_NEAR(local(3, 0), 0.002f, 1e-6);
}

TEST(EntityTransform, WorldPositionThroughAParent) {
    struct Case {
        std::uint32_t flags;
        math::Vector3 world;
    } cases[] = {{0, {11, 0, 0}}, {Flags::NoPosition, {1, 0, 0}}};
    for (const Case& c : cases) {
        auto parent = Make("P", math::Vector3(10, 0, 0));
        auto child = Make("C", math::Vector3(1, 0, 0));
        parent->AddChild(child);
        child->SetFlag(c.flags, true);
        EXPECT_EQ(child->GetWorldMatrix().GetTranslation(), c.world) << c.flags;
    }
}

TEST(EntityTransform, NoRotationKeepsTheParentsTranslationOnly) {
    auto parent = Make("P", math::Vector3(0, 5, 0), AboutZ(90));
    auto child = Make("C", math::Vector3(1, 0, 0));
    parent->AddChild(child);
    // The parent's quarter turn about z carries the child's (1,0,0) to (0,1,0), and adding the
    // parent's (0,5,0) gives (0,6,0).
    EXPECT_EQ(child->GetWorldMatrix().GetTranslation(), math::Vector3(0, 6, 0));  // turned
    child->SetFlag(Flags::NoRotation, true);  // makes the cached world matrix stale
    // Without the parent's rotation, only the translations add: (1,0,0) + (0,5,0).
    EXPECT_EQ(child->GetWorldMatrix().GetTranslation(), math::Vector3(1, 5, 0));
    EXPECT_EQ(child->GetWorldMatrix().GetFront(), math::Vector3(1, 0, 0));
}

TEST(EntityTransform, SettingTheWorldMatrixGivesTheLocalOne) {
    auto parent = Make("P", math::Vector3(10, 0, 0));
    auto child = Make("C", math::Vector3(), math::Quaternion(), math::Vector3(2, 2, 2));
    parent->AddChild(child);
    math::Matrix world;
    math::Matrix::Translation(world, 11, 0, 0);
    // The parent's 10 is taken off the world translation of 11, leaving a local position of 1; the
    // child's scale of 2 stays, although the given matrix has no scale.
    child->SetWorldMatrix(world);
    EXPECT_EQ(child->GetPosition(), math::Vector3(1, 0, 0));
    EXPECT_EQ(child->GetScale(), math::Vector3(2, 2, 2));
}

TEST(EntityTransform, RotationTakenFromAScaledMatrixIsTheTrueOneAndNeverNaN) {
    auto e = Make();
    math::Matrix m(AboutZ(90));
    // The scale of 3 must be divided out of the rows before the rotation is read, or the
    // quaternion would not equal AboutZ(90).
    m.SetScale(3, 3, 3);
    e->SetLocalMatrix(m);
    EXPECT_EQ(e->GetRotation(), AboutZ(90));

    // The rotation and scale part is all zero and only the translation row (1,2,3) is set, so the
    // rotation must still come out as numbers.
    const math::Matrix degenerate(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1);
    e->SetLocalMatrix(degenerate);
    const math::Quaternion q = e->GetRotation();
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
    EXPECT_EQ(e->GetPosition(), math::Vector3(1, 2, 3));
}

TEST(EntityTransform, WorldMatrixIsRebuiltOnlyWhenSomethingAboveChanged) {
    auto root = Make("R");
    auto middle = Make("M");
    auto sibling = Make<Probe>(Probe::Transform);
    auto leaf = Make<Probe>(Probe::Transform);
    root->AddChild(middle);
    root->AddChild(sibling);
    middle->AddChild(leaf);
    leaf->GetWorldMatrix();
    leaf->GetWorldMatrix();
    // Probe counts world-matrix rebuilds: the second read uses the cached matrix.
    EXPECT_EQ(leaf->transforms, 1);
    sibling->SetPosition(math::Vector3(1, 1, 1));
    leaf->GetWorldMatrix();
    EXPECT_EQ(leaf->transforms, 1);  // a sibling's change is not above it
    root->SetPosition(math::Vector3(0, 0, 4));
    // A change at the root marks every entity below it dirty, but the matrix is rebuilt only when
    // it is next read.
    EXPECT_TRUE(leaf->IsDirty());
    EXPECT_EQ(leaf->GetWorldMatrix().GetTranslation(), math::Vector3(0, 0, 4));
    EXPECT_EQ(leaf->transforms, 2);
    // Reading the local matrix of a dirty entity rebuilds the world matrix too.
    leaf->SetPosition(math::Vector3(1, 0, 0));
    leaf->GetLocalMatrix();
    EXPECT_EQ(leaf->transforms, 3);
    EXPECT_FALSE(leaf->IsDirty());
}

// With a tree larger than the caches, a frame costs about the lines its two walks read of every
// entity: what each reads lies together, three lines' worth at most, within the entity.
TEST(EntityLayout, EachWalkReadsAtMostThreeLinesWorthOfAnEntity) {
    auto e = Make("E");
    using Walk = client::Entity::Walk;
    const client::Entity::Spans render = e->HotSpans(Walk::Render);
    const client::Entity::Spans update = e->HotSpans(Walk::Update);
    // The last span of each is the transforms, read only after a change. Nothing lies before
    // the entity that a walk needs: the counts make_shared places there are a hold's, and the
    // walks take none.
    for (const client::Entity::Spans* spans : {&render, &update})
        for (const client::Entity::Span& span : *spans)
            if (span.size) {
                EXPECT_GE(span.first, 0);
                EXPECT_LE(span.first + span.size, int(sizeof(client::Entity)));
            }
    // 192 bytes are three 64-byte cache lines. The render walk reads one span, and the update walk
    // reads two spans that together must fit within the same budget.
    EXPECT_LE(render[0].size, 192);
    EXPECT_LE(update[0].size + update[1].size, 192);
}

TEST(EntityColor, WorldColorIsModulatedUnlessNoColor) {
    auto parent = Make("P", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                       math::Color(0xFFFF0000));
    auto child = Make("C", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                      math::Color(0x80FFFFFF));
    parent->AddChild(child);
    // Channels multiply: alpha 0xFF by 0x80 gives 0x80, red 0xFF by 0xFF stays 0xFF, and green and
    // blue become 0 from the parent.
    EXPECT_EQ(child->GetWorldColor().internal, 0x80FF0000u);
    child->SetFlag(Flags::NoColor, true);
    EXPECT_EQ(child->GetWorldColor().internal, 0x80FFFFFFu);
}

TEST(EntityColor, TransparencyClampsAndTheColorHookFollowsAncestors) {
    struct Case {
        float in;
        unsigned alpha;
    } cases[] = {{0.5f, 127}, {2, 255}, {-1, 0}};
    for (const Case& c : cases) {
        auto e = Make();
        e->SetTransparency(c.in);
        EXPECT_EQ(e->GetColor().internal >> 24, c.alpha) << c.in;
    }
    EXPECT_NEAR(Make()->GetTransparency(), 1.0f, 1e-6);

    class Tinted : public Entity {
    public:
        int changes = 0;
        // The hook sits two levels below the changed entity, and each of the two colour changes
        // there calls it once.
        Tinted() { color_hook = [this] { ++changes; }; }
    };
    auto parent = Make(), child = Make();
    auto tinted = Make<Tinted>();
    parent->AddChild(child);
    child->AddChild(tinted);
    parent->SetColor(math::Color(0xFF00FF00));
    parent->SetTransparency(0.5f);
    EXPECT_EQ(tinted->changes, 2);
}

TEST(EntityTeam, TheHookSeesTheOldTeam) {
    class Teamed : public Entity {
    public:
        std::vector<std::pair<int, int>> calls;  // (new, stored)
        // The hook records the team still stored when it is called, so it runs before the new team
        // is written.
        Teamed() { team_hook = [this](int t) { calls.emplace_back(t, team); }; }
    };
    auto e = Make<Teamed>();
    e->SetTeam(3);
    ASSERT_EQ(e->calls.size(), 1u);
    // -1 is the team a new entity holds before any SetTeam.
    EXPECT_EQ(e->calls[0], std::make_pair(3, -1));
    EXPECT_EQ(e->GetTeam(), 3);
}

TEST(EntityReplication, EntriesWriteExactBytes) {
    Entity::SetNextUid(3);
    auto e = Make("Object#", math::Vector3(1, 2, 3), math::Quaternion(0, 0, 0, 1),
                  math::Vector3(1, 1, 1), math::Color(0x11223344));
    const auto& entries = e->GetReplication().GetEntries();
    ASSERT_EQ(entries.size(), 5u);

    std::vector<std::size_t> sizes;
    std::ostringstream all;
    for (const auto& entry : entries) {
        std::ostringstream one;
        entry->Write(*e, one);
        sizes.push_back(one.str().size());
        entry->Write(*e, all);
    }
    // The identifier "Object3" is 7 characters plus a terminator, making 8 bytes. Then come three
    // floats of position (12), four of rotation (16), three of scale (12) and a 4-byte colour.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 12, 16, 12, 4}));
    const std::string bytes = all.str();
    // 7 + 45 = 52 = 8 + 12 + 16 + 12 + 4; the colour starts at offset 48, the sum of the four
    // entries before it.
    ASSERT_EQ(bytes.size(), 7u + 45u);
    EXPECT_EQ(std::memcmp(bytes.data(), "Object3\0", 8), 0);
    const unsigned char position[12] = {0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40};
    EXPECT_EQ(std::memcmp(bytes.data() + 8, position, 12), 0);
    // The colour word is written lowest byte first.
    const unsigned char color[4] = {0x44, 0x33, 0x22, 0x11};  // blue, green, red, alpha
    EXPECT_EQ(std::memcmp(bytes.data() + 48, color, 4), 0);

    // Read back into another entity: values land directly, without the setters.
    auto other = Make("Other");
    // Reading the world matrix first caches it clean, so the check below shows that reading
    // entries does not mark the entity dirty and the cached matrix stays at the origin.
    other->GetWorldMatrix();
    std::istringstream in(bytes);
    for (const auto& entry : other->GetReplication().GetEntries())
        entry->Read(*other, in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(other->GetId(), "Object3");
    EXPECT_EQ(other->GetPosition(), math::Vector3(1, 2, 3));
    EXPECT_EQ(other->GetColor().internal, 0x11223344u);
    EXPECT_FALSE(other->IsDirty());
    EXPECT_EQ(other->GetWorldMatrix().GetTranslation(), math::Vector3(0, 0, 0));

    // A short read leaves the stream failed.
    std::istringstream short_in(std::string("\x01\x02", 2));
    // The colour entry needs 4 bytes but finds 2.
    entries.back()->Read(*other, short_in);
    EXPECT_TRUE(short_in.fail());
}

}  // namespace
