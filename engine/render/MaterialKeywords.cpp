/*
 * Defines the keyword tables declared in the header as case-ignoring maps built from initializer
 * lists. It also defines the helpers that split an attribute value into words and read a value's
 * leading integer or float.
 */
#include "render/MaterialKeywords.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

namespace client {
namespace parsers {

// Filled before any material can exist: the tables are constant-initialised objects of
// this translation unit, built when the library loads.
const Parser<bool> Bool{{"FALSE", false}, {"TRUE", true}};

const Parser<int> Pass{{"SOLID", 1},         {"ALPHA", 2},    {"PLANARSHADOWS", 3},
                       {"VOLUMESHADOWS", 4}, {"SHADOWMAP", 5}, {"TEXTURE", 6},
                       {"STENCIL1", 7},      {"STENCIL2", 8}, {"INTERFACE", 9}};

const Parser<int> CullFace{{"NONE", 1}, {"FRONT", 2}, {"BACK", 3}};

const Parser<int> Func{{"LESS", 2},    {"EQUAL", 3},        {"LESSEQUAL", 4}, {"GREATER", 5},
                       {"NOTEQUAL", 6}, {"GREATEREQUAL", 7}, {"ALWAYS", 8}};

const Parser<int> StencilOp{
    {"KEEP", 1}, {"ZERO", 2}, {"REPLACE", 3}, {"INCREMENT", 7}, {"DECREMENT", 8}};

const Parser<int> SurfaceFlags{{"NO_SHADOW", 1},          {"NO_SOLID", 2},  {"NO_BBOX", 4},
                               {"NO_MULTITEXTURE", 8},    {"NO_SOLID_BUT_ALPHA", 16},
                               {"NO_LIGHT", 32},          {"NO_ALIASING", 64}};

// Each entry gives a source and a destination factor together, so one Lookup sets both.
const Parser<BlendPair> Blending{{"NONE", {ILayer::ONE, ILayer::ZERO}},
                                 {"BLEND", {ILayer::SRCALPHA, ILayer::INVSRCALPHA}},
                                 {"MODULATE", {ILayer::ZERO, ILayer::SRCCOLOR}},
                                 {"MODULATE2X", {ILayer::DESTCOLOR, ILayer::SRCCOLOR}},
                                 {"ADD", {ILayer::SRCALPHA, ILayer::ONE}}};

const Parser<int> Blend{{"ZERO", 1},         {"ONE", 2},           {"SRCCOLOR", 3},
                        {"INVSRCCOLOR", 4},  {"SRCALPHA", 5},      {"INVSRCALPHA", 6},
                        {"DESTALPHA", 7},    {"INVDESTALPHA", 8},  {"DESTCOLOR", 9},
                        {"INVDESTCOLOR", 10}, {"SRCALPHASAT", 11}, {"BOTHSRCALPHA", 12},
                        {"BOTHINVSRCALPHA", 13}};

const Parser<int> Filter{{"NONE", 0},        {"POINT", 1},     {"LINEAR", 2},
                         {"ANISOTROPIC", 3}, {"FLATCUBIC", 4}, {"GAUSSIANCUBIC", 5}};

const Parser<int> Addressing{{"REPEAT", 0}, {"CLAMP", 1}};

// Only these two keywords are layer types; any other text in a map's NAME is a texture file name.
const Parser<int> LayerType{{"$DEFAULT", 0}, {"$LIGHTMAP", 1}};

const Parser<int> TcGen{{"VERTEX", 0}, {"ENVIRONMENT", 1}};

std::vector<std::string> Words(const std::string& text) {
    // Starts with one empty word, so an empty text yields one empty word. A gap opens a new word
    // only on its first white-space character: " a  b" gives "", "a", "b".
    std::vector<std::string> words(1);
    bool in_gap = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!in_gap)
                words.emplace_back();
            in_gap = true;
        } else {
            words.back() += c;
            in_gap = false;
        }
    }
    return words;
}

int ReadInt(const std::string& text) {
    // strtoll itself stops at the ends of its own range, which hold any int.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // For example, "99999999999" reads as 2147483647 and "-5x" reads as -5.
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// strtof skips leading white space and uses the current C locale's decimal point.
float ReadFloat(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

}  // namespace parsers
}  // namespace client
