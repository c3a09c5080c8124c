// The keyword tables of the material list: each maps the upper-case keywords of one kind of
// attribute value to the Direct3D 9 number the engine stores, matched ignoring case; and the
// readers of the words and numbers in an attribute value.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "IMaterial.h"
#include "foundation/strings.h"

namespace client {
namespace parsers {

template <class T>
class Parser : public std::map<std::string, T, ignorecase_less> {
public:
    typedef ignorecase_less ignorecase_predicate;

    Parser(std::initializer_list<std::pair<const std::string, T>> entries)
        : std::map<std::string, T, ignorecase_less>(entries) {}

    // On a match the target takes the value; otherwise it is left as it was.
    bool Lookup(const std::string& text, T& target) const {
        if (text.empty())
            return false;
        auto found = this->find(text);
        if (found == this->end())
            return false;
        target = found->second;
        return true;
    }
};

// A blend mode keyword names a source and a destination factor together.
struct BlendPair {
    int source;
    int destination;
};

extern const Parser<bool> Bool;
extern const Parser<int> Pass;        // IMaterial::Pass
extern const Parser<int> CullFace;    // IMaterial::CullFace
extern const Parser<int> Func;        // IMaterial::Func
extern const Parser<int> StencilOp;   // IMaterial::StencilOp
extern const Parser<int> SurfaceFlags;  // IMaterial::SurfaceFlags bits
extern const Parser<BlendPair> Blending;  // ILayer::Blend pairs
extern const Parser<int> Blend;       // ILayer::Blend
extern const Parser<int> Filter;      // ILayer::Filter
extern const Parser<int> Addressing;  // ILayer::Addressing
extern const Parser<int> LayerType;   // ILayer::Type
extern const Parser<int> TcGen;       // ILayer::TcGen

// The value split at runs of white space. Leading or trailing white space yields an empty
// first or last word, and an empty text one empty word.
std::vector<std::string> Words(const std::string& text);

// The leading decimal integer of a word (optional sign), 0 when it has none. A value past
// the range of int reads as the nearest end of it, never as what is left of its low bits.
int ReadInt(const std::string& text);
// The leading decimal number of a text, 0 when it has none.
float ReadFloat(const std::string& text);

}  // namespace parsers
}  // namespace client
