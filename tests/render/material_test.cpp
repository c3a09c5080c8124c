// The keyword tables and the materials read from "materials/materials.xml".
//
// Sections:
//   keyword tables
//   materials
#include <gtest/gtest.h>
#include <stdexcept>
#include "RenderFixture.h"
#include "render/Material.h"
#include "render/MaterialKeywords.h"

namespace {

using client::Material;
namespace parsers = client::parsers;

// --- keyword tables ------------------------------------------------------------------------------

struct Keyword {
    // A pointer to the table lets one array mix lookups from every keyword table.
    const parsers::Parser<int>* table;
    const char* text;
    int value;  // -1: not found
};

TEST(KeywordTables, EveryKeywordHasItsDirect3DValueAndCaseDoesNotMatter) {
    // Near misses sit beside hits: a dropped letter (PLANARSHADOW), an added one (CLAMPED), a
    // missing $ (LIGHTMAP), a word only another table knows (NEVER), empty text and a leading
    // space. Lookups ignore case and nothing else.
    const Keyword cases[] = {
        {&parsers::Pass, "SOLID", 1}, {&parsers::Pass, "alpha", 2},
        {&parsers::Pass, "PlanarShadows", 3}, {&parsers::Pass, "VOLUMESHADOWS", 4},
        {&parsers::Pass, "SHADOWMAP", 5}, {&parsers::Pass, "TEXTURE", 6},
        {&parsers::Pass, "STENCIL1", 7}, {&parsers::Pass, "STENCIL2", 8},
        {&parsers::Pass, "INTERFACE", 9}, {&parsers::Pass, "PLANARSHADOW", -1},
        {&parsers::CullFace, "NONE", 1}, {&parsers::CullFace, "FRONT", 2},
        {&parsers::CullFace, "back", 3},
        {&parsers::Func, "LESS", 2}, {&parsers::Func, "EQUAL", 3}, {&parsers::Func, "LessEqual", 4},
        {&parsers::Func, "GREATER", 5}, {&parsers::Func, "NOTEQUAL", 6},
        {&parsers::Func, "GREATEREQUAL", 7}, {&parsers::Func, "ALWAYS", 8},
        {&parsers::Func, "NEVER", -1},
        {&parsers::StencilOp, "KEEP", 1}, {&parsers::StencilOp, "ZERO", 2},
        {&parsers::StencilOp, "REPLACE", 3}, {&parsers::StencilOp, "INCREMENT", 7},
        {&parsers::StencilOp, "DECREMENT", 8}, {&parsers::StencilOp, "INCRSAT", -1},
        {&parsers::SurfaceFlags, "NO_SHADOW", 1}, {&parsers::SurfaceFlags, "NO_SOLID", 2},
        {&parsers::SurfaceFlags, "NO_BBOX", 4}, {&parsers::SurfaceFlags, "NO_MULTITEXTURE", 8},
        {&parsers::SurfaceFlags, "NO_SOLID_BUT_ALPHA", 16}, {&parsers::SurfaceFlags, "NO_LIGHT", 32},
        {&parsers::SurfaceFlags, "no_aliasing", 64},
        {&parsers::Blend, "ZERO", 1}, {&parsers::Blend, "ONE", 2}, {&parsers::Blend, "SRCCOLOR", 3},
        {&parsers::Blend, "INVSRCCOLOR", 4}, {&parsers::Blend, "SRCALPHA", 5},
        {&parsers::Blend, "INVSRCALPHA", 6}, {&parsers::Blend, "DESTALPHA", 7},
        {&parsers::Blend, "INVDESTALPHA", 8}, {&parsers::Blend, "DESTCOLOR", 9},
        {&parsers::Blend, "INVDESTCOLOR", 10}, {&parsers::Blend, "SRCALPHASAT", 11},
        {&parsers::Blend, "BOTHSRCALPHA", 12}, {&parsers::Blend, "BOTHINVSRCALPHA", 13},
        {&parsers::Filter, "NONE", 0}, {&parsers::Filter, "POINT", 1}, {&parsers::Filter, "LINEAR", 2},
        {&parsers::Filter, "ANISOTROPIC", 3}, {&parsers::Filter, "FLATCUBIC", 4},
        {&parsers::Filter, "GAUSSIANCUBIC", 5},
        {&parsers::Addressing, "REPEAT", 0}, {&parsers::Addressing, "Clamp", 1},
        {&parsers::Addressing, "CLAMPED", -1},
        {&parsers::LayerType, "$DEFAULT", 0}, {&parsers::LayerType, "$lightmap", 1},
        {&parsers::LayerType, "LIGHTMAP", -1},
        {&parsers::TcGen, "VERTEX", 0}, {&parsers::TcGen, "ENVIRONMENT", 1},
        {&parsers::Func, "", -1}, {&parsers::Func, " LESS", -1},
    };
    for (const Keyword& c : cases) {
        // Starting at -1 makes a miss that writes nothing compare equal to the expected -1, while
        // a hit must overwrite it.
        int target = -1;
        EXPECT_EQ(c.table->Lookup(c.text, target), c.value != -1) << c.text;
        EXPECT_EQ(target, c.value) << c.text << ": a miss leaves the target alone";
    }
    bool flag = false;
    // The flag carries over between lookups, so the FALSE check shows the second lookup really
    // wrote false.
    EXPECT_TRUE(parsers::Bool.Lookup("true", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(parsers::Bool.Lookup("FALSE", flag));
    EXPECT_FALSE(flag);
    // Digits are not words the Bool table knows.
    EXPECT_FALSE(parsers::Bool.Lookup("1", flag));
}

// One word gives two Blend values: "BLEND" yields 5 and 6, which the Blend table above names
// SRCALPHA and INVSRCALPHA.
TEST(KeywordTables, ABlendingModeNamesBothFactors) {
    const struct {
        const char* text;
        int source, destination;
    } cases[] = {{"NONE", 2, 1}, {"BLEND", 5, 6}, {"MODULATE", 1, 3}, {"MODULATE2X", 9, 3},
                 {"ADD", 5, 2}, {"add", 5, 2}};
    for (const auto& c : cases) {
        // {0, 0} matches no expected pair, so each field proves the lookup wrote it.
        parsers::BlendPair pair{0, 0};
        ASSERT_TRUE(parsers::Blending.Lookup(c.text, pair)) << c.text;
        EXPECT_EQ(pair.source, c.source) << c.text;
        EXPECT_EQ(pair.destination, c.destination) << c.text;
    }
}

TEST(KeywordTables, WordsSplitAtRunsOfWhiteSpace) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"NO_SHADOW  NO_LIGHT", {"NO_SHADOW", "NO_LIGHT"}},
        {" ADD", {"", "ADD"}},
        {"ADD \t", {"ADD", ""}},
        {"", {""}},
        {"GREATER\t128\r\n7", {"GREATER", "128", "7"}},
        {"ONE\vONE", {"ONE", "ONE"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsers::Words(c.text), c.words) << '"' << c.text << '"';
}

// Numbers past int read as its nearest end, never as what is left of their low 32 bits
// (4294967297 is 2^32 + 1).
TEST(KeywordTables, IntegersSaturateAtTheEndsOfInt) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},           {"-7", -7},           {"12abc", 12},        {"", 0},
        {"x", 0},             {" 5", 5},            {"2147483647", 2147483647},
        {"2147483648", 2147483647},                 {"4294967297", 2147483647},
        {"99999999999999999999999", 2147483647},    {"-2147483648", -2147483647 - 1},
        {"-4294967297", -2147483647 - 1},           {"-99999999999999999999999", -2147483647 - 1},
    };
    // Leading white space is skipped and reading stops at the first non-digit, so "12abc" is 12;
    // text with no digits reads as 0.
    for (const auto& c : cases)
        EXPECT_EQ(parsers::ReadInt(c.text), c.value) << '"' << c.text << '"';
}

// --- materials -----------------------------------------------------------------------------------

class MaterialTest : public RenderFixture {
protected:
    // Loops call this once per case and then build a fresh Material, which reads the list again
    // because no earlier material still holds it.
    void List(const std::string& body) {
        AddXml("materials/materials.xml", "<materials>\n" + body + "</materials>\n");
    }
    // Goes through the resource manager, which keeps loaded materials by name; cases that need a
    // fresh read construct Material directly instead.
    std::shared_ptr<Material> Get(const std::string& name) {
        return framework.resources->Get<Material>(name);
    }
    // Finds a texture's name by scanning the object manager for the entry holding that very
    // pointer.
    std::string TextureName(const ILayer* layer, int frame) {
        ITexture* texture = layer->GetTexture(frame);
        for (auto& entry : *objects)
            if (entry.second.get() == texture)
                return entry.first;
        // "?" marks a texture the manager doesn't list, "" a null texture.
        return texture ? "?" : "";
    }
};

TEST_F(MaterialTest, ReservedNamesNeedNoFile) {
    const struct {
        const char* name;
        int layers, flags;
        bool colour_write;
    } cases[] = {{"$blank", 1, 0, true},       {"ui/$BLANK", 1, 0, true},
                 {"ui\\$Blank", 1, 0, true},   {"$NODRAW", 0, 1, true},
                 {"fx/$depthonly", 1, 1, false}};
    for (const auto& c : cases) {
        auto material = Get(c.name);
        EXPECT_EQ(material->GetLayerCount(), c.layers) << c.name;
        EXPECT_EQ(material->flags, c.flags) << c.name;
        EXPECT_EQ(material->colour_write, c.colour_write) << c.name;
        if (c.layers) {
            EXPECT_EQ(material->GetLayer(0)->GetTextureCount(), 0) << c.name;
        }
        // The name is kept as given, path and case included.
        EXPECT_EQ(material->GetName(), c.name);
    }
    // opens counts opens in the memory file system; zero means neither the list nor any texture
    // was read.
    EXPECT_EQ(files->opens, 0) << "reserved names read no material list";
    EXPECT_EQ(Get("$NODRAW")->width(), 1);
    EXPECT_EQ(Get("$BLANK")->width(), 32);
    EXPECT_EQ(Get("$BLANK")->height(), 32);
}

TEST_F(MaterialTest, TheFirstMatchingPatternWinsAndPatternsAreCaseSensitive) {
    files->Add("crate.tga", Tga(8, 8));
    const struct {
        const char* list;
        const char* name;
        // 1 is NONE and 2 FRONT, from the CullFace table; 3 is the default, left when no
        // definition applied.
        int cull;  // which definition applied
    } cases[] = {
        {"<material name='*' CULLFACE='NONE'/><material name='crate' CULLFACE='FRONT'/>", "crate", 1},
        {"<material name='crate' CULLFACE='FRONT'/><material name='*' CULLFACE='NONE'/>", "crate", 2},
        {"<material name='Crate*' CULLFACE='NONE'/>", "crate", 3},
        {"<material name='cr?te' CULLFACE='NONE'/>", "crate", 1},
        {"<material name='' CULLFACE='NONE'/><material CULLFACE='NONE'/>", "crate", 3},
        {"<material name='a/*/c' CULLFACE='FRONT'/>", "a\\b\\c", 2},
        {"<material name='crat' CULLFACE='NONE'/>", "crate", 3},
        {"<other name='crate' CULLFACE='NONE'/>", "crate", 3},
    };
    for (const auto& c : cases) {
        // The root element is "<m>" here, not "<materials>", and the definitions are still read.
        AddXml("materials/materials.xml", std::string("<m>") + c.list + "</m>");
        // With a texture of the case's name the material loads even when no definition applies,
        // instead of throwing.
        files->Add(std::string(c.name) + ".tga", Tga(8, 8));
        Material material(c.name);
        EXPECT_EQ(material.cull, c.cull) << c.list << " for " << c.name;
    }
}

TEST_F(MaterialTest, WildcardsMatchTheWholeName) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {{"*", "", true},           {"*", "abc", true},      {"a*c", "abbbc", true},
                 {"a*c", "abcd", false},    {"?", "", false},        {"a?c", "abc", true},
                 {"*b*", "abc", true},      {"a**", "a", true},      {"Crate*", "crate01", false},
                 {"models/*", "models/x/y", true}, {"abc", "ab", false}};
    for (const auto& c : cases)
        EXPECT_EQ(client::WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST_F(MaterialTest, RenderStatesComeFromTheAttributes) {
    files->Add("m.tga", Tga(8, 8));
    // FLAGS is split into words: NO_SHADOW 1 plus NO_LIGHT 32 is 33; BOGUS adds nothing and the
    // double space splits once.
    List("<material name='m' FLAGS='NO_SHADOW  no_light BOGUS' RENDERPASS='alpha' CULLFACE='NONE'"
         " COLORMASK='FALSE' DEPTHMASK='false' DEPTHFUNC='ALWAYS' STENCILFUNC='EQUAL 3'"
         " STENCILPASS='REPLACE' STENCILFAIL='ZERO'/>");
    auto m = Get("m");
    EXPECT_EQ(m->flags, 33);
    EXPECT_EQ(m->pass, 2);
    EXPECT_EQ(m->cull, 1);
    EXPECT_FALSE(m->colour_write);
    EXPECT_FALSE(m->depth_write);
    EXPECT_EQ(m->depth_func, 8);
    // "EQUAL 3" sets both the function (3) and the reference (3).
    EXPECT_EQ(m->stencil_func, 3);
    EXPECT_EQ(m->stencil_ref, 3);
    EXPECT_EQ(m->stencil_pass, 3);
    EXPECT_EQ(m->stencil_fail, 2);
    // Attributes not given stay 0.
    EXPECT_EQ(m->back_stencil_func, 0);
    EXPECT_EQ(m->alpha_func, 0);
}

TEST_F(MaterialTest, AnUnknownOrEmptyKeywordKeepsTheDefaults) {
    files->Add("m.tga", Tga(8, 8));
    // Each attribute fails its table: SOLIDS, an empty word, NEVER and "no" are all unknown, so
    // pass 1, cull 3, depth function 4 (LessEqual) and both writes stay as defaults.
    List("<material name='m' RENDERPASS='SOLIDS' CULLFACE='' DEPTHFUNC='NEVER' COLORMASK='no'/>");
    auto m = Get("m");
    EXPECT_EQ(m->pass, 1);
    EXPECT_EQ(m->cull, 3);
    EXPECT_EQ(m->depth_func, 4);
    EXPECT_TRUE(m->depth_write);
    EXPECT_TRUE(m->colour_write);
    EXPECT_EQ(m->stencil_pass, 1);
    ASSERT_EQ(m->GetLayerCount(), 0) << "an element without children has no layers";
}

TEST_F(MaterialTest, TheAlphaTestTakesOneOrTwoWords) {
    files->Add("m.tga", Tga(8, 8));
    const struct {
        const char* value;
        int function, reference;
    } cases[] = {{"GREATER 128", 5, 128}, {"GREATER", 5, 0},   {"GREATER 128 7", 0, 0},
                 {"GREATER 300", 5, 44},  {"LESS x", 2, 0},    {"BOGUS 9", 0, 9},
                 {"", 0, 0},              {"GREATER -1", 5, 255}};
    for (const auto& c : cases) {
        List(std::string("<material name='m' ALPHAFUNC='") + c.value + "'/>");
        Material m("m");
        EXPECT_EQ(m.alpha_func, c.function) << c.value;
        EXPECT_EQ(m.alpha_ref, c.reference) << c.value;
    }
}

TEST_F(MaterialTest, LayersReadBlendingFilteringAndAddressing) {
    for (const char* name : {"m.tga", "t.tga"})
        files->Add(name, Tga(8, 8));
    const struct {
        const char* attributes;
        int source, destination, addressing, mag, min, mip, tcgen;
        float fps;
    } cases[] = {
        {"", 2, 1, 1, 2, 2, 0, 0, 0},
        {"BLENDFUNC='ADD'", 5, 2, 1, 2, 2, 0, 0, 0},
        {"BLENDFUNC='add'", 5, 2, 1, 2, 2, 0, 0, 0},
        {"BLENDFUNC='ONE ONE'", 2, 2, 1, 2, 2, 0, 0, 0},
        {"BLENDFUNC='ONE ONE ONE'", 2, 1, 1, 2, 2, 0, 0, 0},
        {"ADDRESSING='REPEAT' MAGFILTER='POINT' MIPFILTER='LINEAR' TCGEN='ENVIRONMENT'", 2, 1, 0,
         1, 1, 2, 1, 0},
        {"ANIMSPEED='2.5fps'", 2, 1, 1, 2, 2, 0, 0, 2.5f},
        {"ANIMSPEED='fast'", 2, 1, 1, 2, 2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        List(std::string("<material name='m'><layer ") + c.attributes + " MAP='t'/></material>");
        Material m("m");
        ASSERT_EQ(m.GetLayerCount(), 1) << c.attributes;
        const ILayer* layer = m.GetLayer(0);
        EXPECT_EQ(layer->src_blend, c.source) << c.attributes;
        EXPECT_EQ(layer->dst_blend, c.destination) << c.attributes;
        EXPECT_EQ(layer->addressing, c.addressing) << c.attributes;
        EXPECT_EQ(layer->mag_filter, c.mag) << c.attributes;
        EXPECT_EQ(layer->min_filter, c.min) << c.attributes;
        EXPECT_EQ(layer->mip_filter, c.mip) << c.attributes;
        EXPECT_EQ(layer->tcgen, c.tcgen) << c.attributes;
        EXPECT_FLOAT_EQ(layer->fps, c.fps) << c.attributes;
        EXPECT_EQ(TextureName(layer, 0), "t.tga") << c.attributes;
    }
}

TEST_F(MaterialTest, MapChildrenRepeatFramesInOrder) {
    files->Add("a.tga", Tga(16, 8));
    files->Add("b.jpg", std::string("jpeg"));
    // Map children are matched in any case (Map) and replace the MAP attribute; each adds NAME's
    // texture REPEAT times, 0 adds none, and "frame" is not a map: 3 + 1 + 0 gives 4 entries.
    List("<material name='m'><layer ANIMSPEED='4' MAP='ignored'>"
         "<map REPEAT='3' NAME='a'/><Map NAME='b'/><map REPEAT='0' NAME='a'/><frame NAME='a'/>"
         "</layer></material>");
    auto m = Get("m");
    const ILayer* layer = m->GetLayer(0);
    ASSERT_EQ(layer->GetTextureCount(), 4);
    // Frames past the last entry wrap round: frame 4 shows entry 0 and frame 5 entry 1.
    const char* frames[] = {"a.tga", "a.tga", "a.tga", "b.jpg", "a.tga", "a.tga"};
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_EQ(TextureName(layer, frame), frames[frame]) << frame;
    // 4 * 0.75 is 3, the entry holding b.jpg.
    EXPECT_EQ(TextureName(layer, static_cast<int>(4 * 0.75f)), "b.jpg")
        << "at 4 frames a second the fourth frame shows from 0.75 s";
    // The size is a.tga's, 16 by 8, from the first texture.
    EXPECT_EQ(m->width(), 16);
    EXPECT_EQ(m->height(), 8);
    // a.tga is opened once though it fills three entries.
    EXPECT_EQ(files->opens, 3) << "the list once, each texture file once";
}

// Each frame of a layer is an entry of its own, so repeats are held to Material::kMaxLayerFrames
// a layer: REPEAT="2147483647" would otherwise append the texture 2^31 times. The material
// says so in one log line, however many layers and maps ask for too much.
TEST_F(MaterialTest, RepeatsStopAtTheFramesALayerHoldsWithOneLogLine) {
    const int cap = static_cast<int>(Material::kMaxLayerFrames);
    files->Add("a.tga", Tga(4, 4));
    files->Add("b.tga", Tga(8, 8));
    List("<material name='fx/forever'>"
         "<layer><map NAME='a' REPEAT='2147483647'/><map NAME='b' REPEAT='2147483647'/></layer>"
         "<layer><map NAME='b' REPEAT='3'/><map NAME='a' REPEAT='2147483647'/>"
         "<map NAME='b' REPEAT='2147483647'/></layer>"
         "</material>"
         "<material name='fx/full'>"
         "<layer><map NAME='a' REPEAT='" + std::to_string(cap - 1) + "'/><map NAME='b'/></layer>"
         "</material>"
         "<material name='fx/over'>"
         "<layer><map NAME='a' REPEAT='" + std::to_string(cap) + "'/><map NAME='b'/></layer>"
         "</material>");
    // In the first layer a fills all cap entries and b adds none; the second takes 3 b, fills the
    // rest with a and drops the last map. Three maps overflow across two layers, yet one line is
    // logged.
    auto forever = Get("fx/forever");
    ASSERT_EQ(forever->GetLayerCount(), 2);
    const ILayer* first = forever->GetLayer(0);
    const ILayer* second = forever->GetLayer(1);
    ASSERT_EQ(first->GetTextureCount(), cap);
    ASSERT_EQ(second->GetTextureCount(), cap);
    EXPECT_EQ(TextureName(first, 0), "a.tga");
    EXPECT_EQ(TextureName(first, cap - 1), "a.tga") << "the first map fills the layer";
    EXPECT_EQ(TextureName(second, 2), "b.tga");
    EXPECT_EQ(TextureName(second, 3), "a.tga");
    EXPECT_EQ(TextureName(second, cap - 1), "a.tga");
    ASSERT_EQ(framework.lines.size(), 1u);
    EXPECT_EQ(framework.lines[0].level, 2);
    EXPECT_EQ(framework.lines[0].text,
              "Material fx/forever asks for more than " + std::to_string(cap) +
                  " frames in a layer; the rest are left out");

    // Exactly full is no news; one frame past it is.
    auto full = Get("fx/full");
    // cap - 1 copies of a plus one b fill the layer exactly, with no line.
    ASSERT_EQ(full->GetLayer(0)->GetTextureCount(), cap);
    EXPECT_EQ(TextureName(full->GetLayer(0), cap - 1), "b.tga");
    EXPECT_EQ(framework.lines.size(), 1u);
    auto over = Get("fx/over");
    // cap copies of a fill the layer, so b is the frame left out, and this material logs its own
    // line.
    ASSERT_EQ(over->GetLayer(0)->GetTextureCount(), cap);
    EXPECT_EQ(TextureName(over->GetLayer(0), cap - 1), "a.tga");
    ASSERT_EQ(framework.lines.size(), 2u);
    EXPECT_NE(framework.lines[1].text.find("Material fx/over "), std::string::npos);
    // The list is read once for the three materials, each texture once.
    EXPECT_EQ(files->opens, 3) << "the list once, each texture file once";
}

// A repeat count past int is as many frames as a layer may hold, with the cap's line: read as
// its low 32 bits, 2^32 + 1 would silently have been one frame.
TEST_F(MaterialTest, ARepeatCountPastIntFillsTheLayerWithTheCapsLine) {
    const int cap = static_cast<int>(Material::kMaxLayerFrames);
    files->Add("a.tga", Tga(4, 4));
    List("<material name='fx/wrapped'><layer><map NAME='a' REPEAT='4294967297'/></layer></material>"
         "<material name='fx/below'><layer><map NAME='a' REPEAT='-4294967297'/></layer></material>");
    // ReadInt saturates 2^32 + 1 to INT_MAX, which passes the cap.
    auto wrapped = Get("fx/wrapped");
    EXPECT_EQ(wrapped->GetLayer(0)->GetTextureCount(), cap);
    ASSERT_EQ(framework.lines.size(), 1u);
    EXPECT_EQ(framework.lines[0].text,
              "Material fx/wrapped asks for more than " + std::to_string(cap) +
                  " frames in a layer; the rest are left out");
    // -2^32 - 1 saturates to INT_MIN, which adds no frame and logs nothing.
    auto below = Get("fx/below");
    EXPECT_EQ(below->GetLayer(0)->GetTextureCount(), 0) << "a count below zero repeats nothing";
    EXPECT_EQ(framework.lines.size(), 1u);
}

TEST_F(MaterialTest, LayerTexturesFallBackToTheMaterialsName) {
    files->Add("skin.bmp", Tga(4, 4));
    files->Add("lm.tga", Tga(4, 4));
    List("<material name='skin'>"
         "<layer/>"                                    // the texture named like the material
         "<layer MAP='$LIGHTMAP'/>"                    // the surface's light map
         "<layer><map NAME='$DEFAULT' REPEAT='2'/></layer>"
         "<layer><map NAME='$lightmap'/></layer>"
         "<layer MAP='nothing'/>"                      // a name without file: then the material's
         "</material>");
    auto m = Get("skin");
    ASSERT_EQ(m->GetLayerCount(), 5);
    const struct {
        int type, textures;
    } expected[] = {{0, 1}, {1, 0}, {0, 2}, {1, 0}, {0, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m->GetLayer(i)->type, expected[i].type) << "layer " << i;
        EXPECT_EQ(m->GetLayer(i)->GetTextureCount(), expected[i].textures) << "layer " << i;
    }
    // skin.bmp holds TGA bytes, so textures are found by extension alone.
    EXPECT_EQ(TextureName(m->GetLayer(0), 0), "skin.bmp");
}

TEST_F(MaterialTest, TexturesAreFoundByExtensionInOrder) {
    const struct {
        std::vector<const char*> present;
        const char* found;
    } cases[] = {{{"x.bmp", "x.jpeg", "x.jpg", "x.tga"}, "x.tga"},
                 {{"x.bmp", "x.jpeg", "x.jpg"}, "x.jpg"},
                 {{"x.bmp", "x.jpeg"}, "x.jpeg"},
                 {{"x.bmp", "x.png"}, "x.bmp"}};
    for (const auto& c : cases) {
        // The files, cached materials and loaded textures of the previous case are all dropped, so
        // each case starts empty.
        files->files.clear();
        framework.resources = std::make_shared<Manager<IResource>>();
        objects->Clear(&renderer);
        for (const char* name : c.present)
            files->Add(name, Tga(2, 2));
        auto m = Get("x");
        ASSERT_EQ(m->GetLayerCount(), 1);
        EXPECT_EQ(TextureName(m->GetLayer(0), 0), c.found);
    }
}

TEST_F(MaterialTest, ANameWithoutDefinitionOrTextureThrowsAndIsTriedAgain) {
    try {
        Get("models/nothing");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message names the material as asked for.
        EXPECT_STREQ(e.what(), "Error loading material models/nothing.");
    }
    // A failed load is not kept in the manager, so the same name is tried again once its texture
    // exists.
    EXPECT_FALSE(framework.resources->at("models/nothing"));
    files->Add("models/nothing.tga", Tga(2, 2));
    EXPECT_EQ(Get("models/nothing")->GetLayerCount(), 1);
}

TEST_F(MaterialTest, TheListIsReadOnceWhileAnyMaterialLivesAndAgainAfterwards) {
    files->Add("a.tga", Tga(2, 2));
    List("<material name='a'/>");
    auto first = std::make_shared<Material>("a");
    auto second = std::make_shared<Material>("a");
    // Materials alive at the same time share one set of definitions.
    EXPECT_EQ(first->definitions, second->definitions);
    const int opens = files->opens;
    first.reset();
    second.reset();
    Material third("a");
    EXPECT_GT(files->opens, opens) << "the list is read again once no material holds it";
}

TEST_F(MaterialTest, AGivenTextureStandsForTheTextureNamedLikeTheMaterial) {
    auto texture = objects->CreateTextureFromMemory("png", 3);
    List("<material name='embedded*' CULLFACE='NONE'><layer/><layer MAP='other'/></material>");
    // A given texture stands for the material-named texture: the bare layer takes it, and so does
    // the layer whose MAP finds no file.
    Material listed("embedded1", texture);
    EXPECT_EQ(listed.GetLayer(0)->GetTexture(0), texture.get());
    EXPECT_EQ(listed.GetLayer(1)->GetTexture(0), texture.get())
        << "a layer that found nothing falls back on the material's texture";
    Material unlisted("plain", texture);
    // Without a definition the material still has one layer, showing the given texture.
    EXPECT_EQ(unlisted.GetLayer(0)->GetTexture(0), texture.get());
}

TEST_F(MaterialTest, LayersCanBeAddedAndCopiedApart) {
    files->Add("t.tga", Tga(64, 32));
    Material m("$BLANK");
    // AddLayer appends after $BLANK's own layer, so the count becomes 2.
    ILayer* named = m.AddLayer("t");
    EXPECT_EQ(named->GetWidth(), 64);
    EXPECT_EQ(m.GetLayerCount(), 2);
    std::shared_ptr<ILayer> shared = m.layers[1];
    // CopyLayer puts a copy in slot 1; shared still holds the old layer, and the copy shares its
    // texture.
    ASSERT_TRUE(m.CopyLayer(1));
    m.GetLayer(1)->fps = 5;
    EXPECT_EQ(shared->fps, 0) << "the old layer is untouched";
    EXPECT_EQ(m.GetLayer(1)->GetTexture(0), shared->GetTexture(0));
    // Slot 2 doesn't exist, so copying fails; a negative layer index gives null.
    EXPECT_FALSE(m.CopyLayer(2));
    EXPECT_FALSE(m.GetLayer(-1));
    EXPECT_FALSE(m.GetLayer(0)->GetTexture(3)) << "a layer without textures gives none";
}

TEST_F(MaterialTest, AShaderIsFetchedFromTheManager) {
    files->Add("m.tga", Tga(2, 2));
    List("<material name='m' SHADER='shaders/skin'/>");
    auto m = Get("m");
    // SHADER names a shader that comes from the object manager, the same pointer it hands out for
    // that name.
    ASSERT_TRUE(m->GetShader());
    EXPECT_EQ(m->GetShader(), objects->GetShader("shaders/skin").get());
}

TEST_F(MaterialTest, AMissingOrBrokenListMeansNoDefinitions) {
    files->Add("m.tga", Tga(2, 2));
    // With no list the material falls back on its texture.
    EXPECT_EQ(Get("m")->GetLayerCount(), 1);
    // A new manager forces a reload; the cut-off XML counts as no list, so the texture fallback
    // applies again.
    framework.resources = std::make_shared<Manager<IResource>>();
    files->Add("materials/materials.xml", std::string("<materials><material name='m'"));
    EXPECT_EQ(Get("m")->GetLayerCount(), 1);
}

}  // namespace
