/*
 * Checks Variables, a store of named text settings that is read back as float, int, bool or the
 * stored string, both through CreateVariables and through a directly built instance.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "launcher/Variables.h"

TEST(VariablesTest, ParsedForms) {
    const struct {
        const char* text;
        float f;
        int i;
        bool b;
    } cases[] = {
        {"True", 0.0f, 0, true},  {"TRUE", 0.0f, 0, true},  {"true ", 0.0f, 0, false},
        {"2.5abc", 2.5f, 2, true}, {"-1", -1.0f, -1, false}, {"0.9", 0.9f, 0, false},
        {"1", 1.0f, 1, true},     {"0", 0.0f, 0, false},    {"", 0.0f, 0, false},
        {"yes", 0.0f, 0, false},  {"  7", 7.0f, 7, true},   {"false", 0.0f, 0, false},
    };
    std::unique_ptr<IVariables> v(CreateVariables());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A single name is reused for every case, so each Set must replace every form derived from
        // the previous text.
        v->Set("debug", c.text);
        // Leading spaces are skipped and trailing text is ignored: "2.5abc" gives 2.5 and 2, while
        // "yes" gives 0.
        EXPECT_FLOAT_EQ(v->GetFloat("debug"), c.f);
        EXPECT_EQ(v->GetInt("debug"), c.i);
        // The cases show truth as "true" in any letter case with nothing after it, or an integer
        // form above 0; "-1", "0.9" and "true " are false.
        EXPECT_EQ(v->GetBool("debug"), c.b);
        EXPECT_EQ(v->GetString("debug"), c.text);
    }
}

TEST(VariablesTest, MissingNameIsCreatedEmpty) {
    Variables v;
    // Reading a name that was never set gives the empty value in every form rather than failing.
    EXPECT_FALSE(v.GetBool("never"));
    EXPECT_EQ(v.GetString("never"), "");
    EXPECT_EQ(v.GetInt("never"), 0);
    EXPECT_EQ(v.GetFloat("never"), 0.0f);
    // The reference stays the stored text: a later Set shows through it.
    const std::string& text = v.GetString("later");
    v.Set("later", "value");
    EXPECT_EQ(text, "value");
}

TEST(VariablesTest, NamesAreCaseSensitive) {
    Variables v;
    v.Set("Debug", "1");
    v.Set("debug", "0");
    EXPECT_TRUE(v.GetBool("Debug"));
    EXPECT_FALSE(v.GetBool("debug"));
    EXPECT_EQ(v.GetString("DEBUG"), "");
}

TEST(VariablesTest, SetReplacesEveryForm) {
    Variables v;
    v.Set("opt_tutorial", "1");
    v.Set("opt_tutorial", "abc");
    EXPECT_EQ(v.GetInt("opt_tutorial"), 0);
    EXPECT_FALSE(v.GetBool("opt_tutorial"));
    EXPECT_EQ(v.GetString("opt_tutorial"), "abc");
}
