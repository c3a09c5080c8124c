#include <gtest/gtest.h>
#include "foundation/strings.h"
#include "Resource.h"

TEST(HashString, KnownValues) {
    struct Case { const char* text; std::uint32_t hash; } cases[] = {
        {"", 5381u}, {"a", 177670u}, {"abc", 193485963u},
        {"\xE9", 5381u * 33 + 233},  // high bytes add their unsigned value
    };
    for (const auto& c : cases)
        EXPECT_EQ(shared::HashString(c.text), c.hash) << c.text;
    EXPECT_NE(shared::HashString("ID"), shared::HashString("id"));
}

TEST(IgnoreCaseLess, Ordering) {
    ignorecase_less less;
    EXPECT_FALSE(less("Title", "TITLE"));
    EXPECT_FALSE(less("TITLE", "Title"));
    EXPECT_TRUE(less("ab", "abc"));
    EXPECT_FALSE(less("abc", "ab"));
    EXPECT_TRUE(less("aab", "a_b"));     // 'A' orders before '_'
    EXPECT_TRUE(less("zz", "_"));        // letters order before the six signs after 'Z'
    EXPECT_TRUE(less("\x80name", "Aname"));  // high bytes count as negative
}

TEST(Resource, KeepsItsName) {
    shared::Resource r("Textures/Stone.TGA");
    EXPECT_EQ(r.GetName(), "Textures/Stone.TGA");
}
