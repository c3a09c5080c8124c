// A vertex declaration: where each input of a vertex program sits in stream 0. Inputs are
// bound to fixed attribute locations by usage, the same for generated fixed-function programs
// and compiled HLSL: position 0, blend weight 1, blend indices 2, normal 3, colour 4, texture
// coordinates 5 and 6.
#pragma once
#include <vector>
#include "platform/Direct3DUnknown.h"

class Direct3DVertexDeclaration9 : public Direct3DUnknown {
public:
    // elements ends with D3DDECL_END().
    static HRESULT Create(const D3DVERTEXELEMENT9* elements, Direct3DVertexDeclaration9** out);
    // The declaration that a flexible vertex format code stands for.
    static std::vector<D3DVERTEXELEMENT9> ElementsOfFVF(DWORD fvf);

    const std::vector<D3DVERTEXELEMENT9>& GetElements() const { return elements; }

    // Points the current vertex array's attributes at buffer (stream 0) with the stride;
    // attributes the declaration lacks, or that the program does not read (bits of used, by
    // location), are switched off: the driver fetches every enabled array.
    static void Bind(const std::vector<D3DVERTEXELEMENT9>& elements, unsigned buffer,
                     UINT offset, UINT stride, unsigned used = ~0u);

private:
    Direct3DVertexDeclaration9() = default;
    std::vector<D3DVERTEXELEMENT9> elements;
};

// The attribute location of an input usage, -1 when no program reads it.
int AttributeLocation(BYTE usage, BYTE index);
constexpr int kAttributeCount = 7;
