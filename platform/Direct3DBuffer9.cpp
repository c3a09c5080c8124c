/*
 * Backs vertex and index buffers with OpenGL buffer objects. Create builds the object, and
 * Allocate gives it storage of the full size. Lock maps a byte range with access bits chosen from
 * the lock flags and the usage, and Unlock unmaps it. Each GL call rebinds the buffer first
 * because the binding point is shared. A buffer holds at most one lock at a time, and one still
 * mapped when destroyed is unmapped before deletion.
 */
#include "platform/Direct3DBuffer9.h"

#include <epoxy/gl.h>

// Buffers are filled through the copy-write binding point, which no draw state reads, so a
// lock never disturbs the vertex array's bindings.
Direct3DBuffer9::Direct3DBuffer9(UINT size, DWORD usage, D3DPOOL pool)
    : size(size), usage(usage), pool(pool) {}

Direct3DBuffer9::~Direct3DBuffer9() {
    if (locked) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, name);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
    if (name) glDeleteBuffers(1, &name);
}

bool Direct3DBuffer9::Allocate() {
    // A size of 0 fails before any GL object is made, and Create reports it as D3DERR_INVALIDCALL;
    // any other failure is reported as D3DERR_OUTOFVIDEOMEMORY.
    if (size == 0) return false;
    while (glGetError() != GL_NO_ERROR) {
    }  // earlier errors are not this buffer's
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr,
                 (usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    // Only errors raised since the loop above count, so the result reflects this buffer's creation
    // and storage calls.
    return glGetError() == GL_NO_ERROR;
}

HRESULT Direct3DBuffer9::Lock(UINT offset, UINT length, void** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = nullptr;
    // An offset equal to size passes this check, but its length defaults to 0 and is refused on
    // the next lines.
    if (locked || offset > size) return D3DERR_INVALIDCALL;
    // For example, size 64, offset 16 and length 0 map bytes 16 to 63, which is 48 bytes.
    if (length == 0) length = size - offset;
    if (length == 0 || offset + length > size) return D3DERR_INVALIDCALL;

    GLbitfield access = GL_MAP_WRITE_BIT;
    // DISCARD takes precedence over NOOVERWRITE. A plain lock on a buffer that is not write-only
    // is also mapped for reading, so the old contents can be read back.
    if (flags & D3DLOCK_DISCARD)
        access |= GL_MAP_INVALIDATE_BUFFER_BIT;
    else if (flags & D3DLOCK_NOOVERWRITE)
        access |= GL_MAP_UNSYNCHRONIZED_BIT;
    else if (!(usage & D3DUSAGE_WRITEONLY))
        access |= GL_MAP_READ_BIT;
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    *data = glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, length, access);
    if (!*data) return D3DERR_INVALIDCALL;
    locked = true;
    return D3D_OK;
}

HRESULT Direct3DBuffer9::Unlock() {
    if (!locked) return D3DERR_INVALIDCALL;
    // Cleared before unmapping, so the buffer counts as unlocked even when glUnmapBuffer reports
    // its contents lost and the call returns D3DERR_INVALIDCALL.
    locked = false;
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    return glUnmapBuffer(GL_COPY_WRITE_BUFFER) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Direct3DVertexBuffer9::Create(UINT size, DWORD usage, DWORD fvf, D3DPOOL pool,
                                      Direct3DVertexBuffer9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    Direct3DVertexBuffer9* buffer = new Direct3DVertexBuffer9(size, usage, fvf, pool);
    if (!buffer->Allocate()) {
        buffer->Release();
        return size == 0 ? D3DERR_INVALIDCALL : D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = buffer;
    return D3D_OK;
}

HRESULT Direct3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc) const {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, size, fvf};
    return D3D_OK;
}

HRESULT Direct3DIndexBuffer9::Create(UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     Direct3DIndexBuffer9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // The format is checked before any object or GL storage is created.
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
    Direct3DIndexBuffer9* buffer = new Direct3DIndexBuffer9(size, usage, format, pool);
    if (!buffer->Allocate()) {
        buffer->Release();
        return size == 0 ? D3DERR_INVALIDCALL : D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = buffer;
    return D3D_OK;
}

HRESULT Direct3DIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* desc) const {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {format, D3DRTYPE_INDEXBUFFER, usage, pool, size};
    return D3D_OK;
}
