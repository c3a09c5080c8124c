/*
 * Holds Direct3D vertex declarations and maps them onto fixed OpenGL attribute locations.
 * AttributeLocation picks the location for each usage. ElementsOfFVF builds the element list a
 * flexible vertex format code implies, packing elements back to back in stream 0. Bind points the
 * current vertex array at a buffer using such a list and disables every location it did not set.
 */
#include "platform/Direct3DVertexDeclaration9.h"

#include <epoxy/gl.h>

// Only index 0 of each usage has a location, apart from texture coordinates 0 and 1 at 5 and 6.
// Anything else, such as a second colour or a point size, gets -1 and is never bound.
int AttributeLocation(BYTE usage, BYTE index) {
    switch (usage) {
    case D3DDECLUSAGE_POSITION: return index == 0 ? 0 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return index == 0 ? 1 : -1;
    case D3DDECLUSAGE_BLENDINDICES: return index == 0 ? 2 : -1;
    case D3DDECLUSAGE_NORMAL: return index == 0 ? 3 : -1;
    case D3DDECLUSAGE_COLOR: return index == 0 ? 4 : -1;
    case D3DDECLUSAGE_TEXCOORD: return index < 2 ? 5 + index : -1;
    default: return -1;
    }
}

HRESULT Direct3DVertexDeclaration9::Create(const D3DVERTEXELEMENT9* elements,
                                           Direct3DVertexDeclaration9** out) {
    if (!elements || !out) return D3DERR_INVALIDCALL;
    Direct3DVertexDeclaration9* declaration = new Direct3DVertexDeclaration9();
    // Copies elements up to the one with Stream 0xFF, which D3DDECL_END() supplies.
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) {
        // A type past D3DDECLTYPE_UNUSED rejects the whole list and frees the partly filled
        // declaration. Other types are kept even if Bind later skips them.
        if (e->Type > D3DDECLTYPE_UNUSED) {
            declaration->Release();
            *out = nullptr;
            return D3DERR_INVALIDCALL;
        }
        declaration->elements.push_back(*e);
    }
    *out = declaration;
    return D3D_OK;
}

std::vector<D3DVERTEXELEMENT9> Direct3DVertexDeclaration9::ElementsOfFVF(DWORD fvf) {
    std::vector<D3DVERTEXELEMENT9> out;
    // offset advances by each element's size, so elements sit back to back in FVF order:
    // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 gives position at 0, colour at 12 and texture
    // coordinate 0 at 16, a 24-byte vertex.
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD size) {
        out.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = WORD(offset + size);
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // Pretransformed positions carry four floats and never any blend data.
    if (position == D3DFVF_XYZRHW) {
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
    } else if (position) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
        // XYZB1..XYZB5: that many blend values; with a packed last beta the last one holds
        // the four bone indices.
        int betas = position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5
                        ? int((position - D3DFVF_XYZB1) / 2 + 1) : 0;
        // The XYZB codes step by 2 from XYZB1, so XYZB3 gives 3 betas. With a packed last beta,
        // weights is one fewer: XYZB3 with LASTBETA_UBYTE4 gives a FLOAT2 of weights (8 bytes)
        // followed by a UBYTE4 of indices at the next offset.
        const bool packed = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
        const int weights = packed ? betas - 1 : betas;
        // FLOAT1 + weights - 1 picks FLOAT1 to FLOAT4 for 1 to 4 weights.
        if (weights > 0) add(BYTE(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0, WORD(4 * weights));
        if (packed && betas > 0)
            add((fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR,
                D3DDECLUSAGE_BLENDINDICES, 0, 4);
    }
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    // Only the count of texture sets is read; every set is taken as two floats, whatever size bits
    // the code carries for each set.
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < sets; ++i) add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, BYTE(i), 8);
    return out;
}

void Direct3DVertexDeclaration9::Bind(const std::vector<D3DVERTEXELEMENT9>& elements,
                                      unsigned buffer, UINT offset, UINT stride,
                                      unsigned used) {
    // bound records the locations this call enabled; every other location is disabled at the end,
    // so attributes left over from a previous declaration do not stay on.
    bool bound[kAttributeCount] = {};
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const D3DVERTEXELEMENT9& e : elements) {
        const int location = AttributeLocation(e.Usage, e.UsageIndex);
        // Skipped: usages with no location, elements outside stream 0, and locations whose bit in
        // used is clear because the program does not read them.
        if (location < 0 || e.Stream != 0 || !(used & (1u << location))) continue;
        // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is a byte offset: the stream
        // offset plus the element's offset.
        const void* at = reinterpret_cast<const void*>(uintptr_t(offset + e.Offset));
        switch (e.Type) {
        case D3DDECLTYPE_FLOAT1:
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_FLOAT3:
        case D3DDECLTYPE_FLOAT4:
            // Type minus FLOAT1 plus one gives 1 to 4 float components.
            glVertexAttribPointer(GLuint(location), e.Type - D3DDECLTYPE_FLOAT1 + 1, GL_FLOAT,
                                  GL_FALSE, GLsizei(stride), at);
            break;
        case D3DDECLTYPE_D3DCOLOR:
            // GL_BGRA as the size reads 0xAARRGGBB as Direct3D does: (r, g, b, a).
            glVertexAttribPointer(GLuint(location), GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE,
                                  GLsizei(stride), at);
            break;
        case D3DDECLTYPE_UBYTE4:
            // UBYTE4 stays unnormalised (0 to 255) so bone indices arrive as whole numbers;
            // UBYTE4N is normalised to 0 to 1.
            glVertexAttribPointer(GLuint(location), 4, GL_UNSIGNED_BYTE, GL_FALSE, GLsizei(stride), at);
            break;
        case D3DDECLTYPE_UBYTE4N:
            glVertexAttribPointer(GLuint(location), 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), at);
            break;
        default:
            // Unsupported types leave the loop before enabling, so their location is disabled
            // below.
            continue;
        }
        glEnableVertexAttribArray(GLuint(location));
        bound[location] = true;
    }
    for (int i = 0; i < kAttributeCount; ++i)
        if (!bound[i]) glDisableVertexAttribArray(GLuint(i));
}
