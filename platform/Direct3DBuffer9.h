// Vertex and index buffers: OpenGL buffer objects locked as Direct3D 9 locks them. A
// no-overwrite lock maps without waiting for earlier draws, a discarding lock orphans the
// storage, a plain lock keeps the contents.
#pragma once
#include "platform/Direct3DUnknown.h"

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

class Direct3DBuffer9 : public Direct3DUnknown {
public:
    // size 0 locks from offset to the end.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();

    unsigned GetName() const { return name; }
    UINT GetSize() const { return size; }

protected:
    Direct3DBuffer9(UINT size, DWORD usage, D3DPOOL pool);
    ~Direct3DBuffer9() override;
    bool Allocate();

    unsigned name = 0;
    UINT size;
    DWORD usage;
    D3DPOOL pool;
    bool locked = false;
};

class Direct3DVertexBuffer9 : public Direct3DBuffer9 {
public:
    static HRESULT Create(UINT size, DWORD usage, DWORD fvf, D3DPOOL pool,
                          Direct3DVertexBuffer9** buffer);
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;

private:
    Direct3DVertexBuffer9(UINT size, DWORD usage, DWORD fvf, D3DPOOL pool)
        : Direct3DBuffer9(size, usage, pool), fvf(fvf) {}
    DWORD fvf;
};

class Direct3DIndexBuffer9 : public Direct3DBuffer9 {
public:
    // format D3DFMT_INDEX16 or D3DFMT_INDEX32.
    static HRESULT Create(UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          Direct3DIndexBuffer9** buffer);
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) const;
    D3DFORMAT GetFormat() const { return format; }

private:
    Direct3DIndexBuffer9(UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : Direct3DBuffer9(size, usage, pool), format(format) {}
    D3DFORMAT format;
};
