// The vertex batch: reservations of vertices of one primitive kind, texture
// and layout collect in one growing block and draw as one call; a change of
// any of them, pending state, or too little room flushes first. Triangle
// strips that share a draw are joined by degenerate vertices.
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Debug/Profiler.h"
#include "Graphics_API/CommonOpenGL/VertexBatchRecorder.h"

#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/BuiltinPrograms.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"
#include "MemoryManager.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cmath>
#include <cstring>

int32_t g_VertexBatchCount = 0;

namespace {

constexpr int32_t kMaxVerts = 16384;
constexpr int32_t kMaxBytes = 0x90000;
constexpr int32_t kJoinMargin = 3;

struct VertexBatch {
    int32_t kind = -1;
    GPUTexture* texture = nullptr;
    int32_t layout = 0;
    int32_t stride = 1;
    uint8_t* block = nullptr;
    int64_t capacityBytes = 0;
    int32_t capacityVerts = 0;
    int32_t used = 0;
    int32_t join = 0;  // first degenerate vertex still to be copied, 0 none
};
VertexBatch s_batch;

// The recorder's list and the reservation whose bytes it has still to copy.
struct Recorder {
    std::vector<VertexBatchRecord>* records = nullptr;
    int64_t pendingOffset = -1;  // byte offset in the block, -1 none
    bool draw = true;            // false: reservations are held in the list alone
};
Recorder s_recorder;

void CapturePending() {
    Recorder& r = s_recorder;
    if (r.records == nullptr || r.pendingOffset < 0 || r.records->empty()) return;
    VertexBatchRecord& last = r.records->back();
    const size_t size = static_cast<size_t>(last.count) * static_cast<size_t>(s_batch.stride);
    last.bytes.assign(s_batch.block + r.pendingOffset, s_batch.block + r.pendingOffset + size);
    r.pendingOffset = -1;
}

void RecomputeCapacity() {
    s_batch.capacityVerts = static_cast<int32_t>(s_batch.capacityBytes / (s_batch.stride > 0 ? s_batch.stride : 1));
}

int32_t StrideOf(int32_t layout) {
    if ((layout & kVertexFormatBit) == 0) return layout;
    if (const VertexFormat* format = VertexFormat_Find(static_cast<uint32_t>(layout))) return format->stride;
    LogConsole.Output("Invalid vertex format: 0x%x\n", static_cast<unsigned>(layout));
    return 1;
}

// The join copies of a strip-join index j: every strip after the first
// begins at an even vertex, linked by degenerate triangles.
void MakeJoinCopies() {
    const int32_t j = s_batch.join;
    const size_t stride = static_cast<size_t>(s_batch.stride);
    uint8_t* v = s_batch.block;
    auto copy = [v, stride](int32_t to, int32_t from) { std::memcpy(v + to * stride, v + from * stride, stride); };
    copy(j, j - 1);
    if ((j & 1) == 0) {
        copy(j + 1, j + 2);
    } else {
        copy(j + 1, j + 3);
        copy(j + 2, j + 3);
    }
    s_batch.join = 0;
}

void DrawStreamed(int32_t kind, int32_t count, const uint8_t* vertices, int32_t layout);

}  // namespace

void* VertexBatch_Alloc(int32_t kind, GPUTexture* texture, int32_t layout, int32_t n) {
    VertexBatch& b = s_batch;
    if (s_recorder.records != nullptr) {
        CapturePending();
        if (!s_recorder.draw) {
            // Held, not drawn: the caller writes straight into the record.
            VertexBatchRecord& r = s_recorder.records->emplace_back(VertexBatchRecord{kind, texture, layout, n, {}});
            r.bytes.resize(static_cast<size_t>(n) * static_cast<size_t>(StrideOf(layout)));
            return r.bytes.data();
        }
    }
    int32_t reserve;
    const bool flush = kind != b.kind || texture != b.texture || layout != b.layout || kind == PRIM_LINESTRIP ||
                       kind == PRIM_TRIANGLEFAN || b.used + n > b.capacityVerts - kJoinMargin || g_RenderStates.AnyPending() != 0 ||
                       Shader_ProgramChangePending();
    if (flush) {
        const int32_t before = b.used;
        VertexBatch_Flush();
        b.kind = kind;
        b.texture = texture;
        b.layout = layout;
        b.stride = StrideOf(layout);
        RecomputeCapacity();
        // After a flush caused by a full block, grow it to hold the previous
        // batch plus this request, so it settles at the largest batch's size.
        // A batch flushes 3 vertices short of the block's end (room for a
        // strip join), so that margin counts as full here and below.
        reserve = before + n > b.capacityVerts - kJoinMargin ? before : 0;
        if (reserve + n > kMaxVerts) reserve = 0;
    } else {
        reserve = b.used;
    }
    if (b.kind == PRIM_TRIANGLESTRIP) {
        if (b.join >= 1) MakeJoinCopies();
        if (b.used >= 1) {
            b.join = b.used;
            const int32_t degenerate = (b.used & 1) == 0 ? 2 : 3;
            b.used += degenerate;
            reserve += degenerate;
        }
    }
    const int64_t need = static_cast<int64_t>(reserve + n + (reserve > 0 ? kJoinMargin : 0)) * b.stride;
    if (need > b.capacityBytes) {
        int64_t capacity = 1;
        while (capacity < need) capacity <<= 1;
        b.block = static_cast<uint8_t*>(MemoryManager::Realloc(b.block, static_cast<size_t>(capacity), __FILE__, __LINE__));
        b.capacityBytes = capacity;
        RecomputeCapacity();
    }
    void* at = b.block + static_cast<int64_t>(b.used) * b.stride;
    if (s_recorder.records != nullptr) {
        s_recorder.records->push_back({kind, texture, layout, n, {}});
        s_recorder.pendingOffset = static_cast<int64_t>(b.used) * b.stride;
    }
    b.used += n;
    return at;
}

void VertexBatch_Unalloc(int32_t n) {
    if (s_recorder.records != nullptr && !s_recorder.draw && !s_recorder.records->empty()) {
        VertexBatchRecord& r = s_recorder.records->back();
        const size_t stride = r.count > 0 ? r.bytes.size() / static_cast<size_t>(r.count) : 0;
        r.count -= std::min(n, r.count);
        r.bytes.resize(static_cast<size_t>(r.count) * stride);
        return;
    }
    s_batch.used -= n;
}

void VertexBatch_ForgetTexture(const GPUTexture* texture) {
    if (s_batch.texture == texture) s_batch.texture = nullptr;
}

void VertexBatch_Flush() {
    ProfileScope profile(kProfGraphicsFlush);
    VertexBatch& b = s_batch;
    if (s_recorder.records != nullptr) CapturePending();
    if (b.kind >= 0) {
        if (b.kind == PRIM_TRIANGLESTRIP && b.join >= 1) MakeJoinCopies();
        if (g_BaseTextureStage >= 0) Graphics::SetTexture(g_BaseTextureStage, b.texture);
        if (b.used > 0) DrawStreamed(b.kind, b.used, b.block, b.layout);
        b.kind = -1;
        b.used = 0;
        b.join = 0;
        ++g_VertexBatchCount;
    }
    g_RenderStates.Flush();
    Shader_ApplyPendingProgram();
}

void VertexBatch_Reset() {
    s_batch.kind = -1;
    s_batch.used = 0;
    s_batch.join = 0;
}

int32_t VertexBatch_MaxVerts() { return kMaxVerts; }
int32_t VertexBatch_MaxBytes() { return kMaxBytes; }
bool VertexBatch_SupportsBufferObjects() { return true; }

namespace {

GLenum GLModeOf(int32_t kind) {
    switch (kind) {
        case PRIM_POINTLIST: return GL_POINTS;
        case PRIM_LINELIST: return GL_LINES;
        case PRIM_LINESTRIP: return GL_LINE_STRIP;
        case PRIM_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case PRIM_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

// The attribute arrays one draw enabled, disabled again after it.
struct EnabledArrays {
    GLuint locations[kVertexFormatMaxElements + 4];
    int32_t count = 0;
    void Point(int32_t location, GLint components, GLenum type, bool normalised, GLsizei stride, const uint8_t* base,
               int32_t offset) {
        if (location < 0 || count >= static_cast<int32_t>(sizeof(locations) / sizeof(locations[0]))) return;
        const GLuint at = static_cast<GLuint>(location);
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, components, type, normalised ? GL_TRUE : GL_FALSE, stride, base + offset);
        locations[count++] = at;
    }
    ~EnabledArrays() {
        for (int32_t i = 0; i < count; ++i) glDisableVertexAttribArray(locations[i]);
    }
};

// The stream buffer: each batch's vertices are written behind the previous
// batch's, unsynchronised, so the driver neither waits for draws still in
// flight nor copies client memory at draw time; when the buffer is full its
// storage is orphaned (a fresh store, the old one freed once its draws end).
struct StreamBuffer {
    GLuint name = 0;
    GLsizeiptr size = 0;
    GLsizeiptr offset = 0;
};
StreamBuffer s_stream;
constexpr GLsizeiptr kStreamMinBytes = GLsizeiptr{4} << 20;
// Vertices drawn from the stream buffer since the last flush it asked for,
// and how many make it ask for one.
int32_t s_unflushedVerts = 0;
int32_t s_earlyFlushVerts = kMaxVerts / 2;

// Copies bytes into the stream buffer, left bound to GL_ARRAY_BUFFER, and
// gives their offset in it; -1 when it cannot (the caller draws from memory).
GLsizeiptr StreamUpload(const uint8_t* bytes, GLsizeiptr size) {
    StreamBuffer& s = s_stream;
    if (s.name == 0) glGenBuffers(1, &s.name);
    if (s.name == 0) return -1;
    glBindBuffer(GL_ARRAY_BUFFER, s.name);
    if (s.offset + size > s.size) {
        GLsizeiptr grown = s.size > kStreamMinBytes ? s.size : kStreamMinBytes;
        while (grown < size) grown <<= 1;
        glBufferData(GL_ARRAY_BUFFER, grown, nullptr, GL_STREAM_DRAW);
        s.size = grown;
        s.offset = 0;
    }
    const GLsizeiptr at = s.offset;
    void* to = glMapBufferRange(GL_ARRAY_BUFFER, at, size,
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (to == nullptr) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return -1;
    }
    std::memcpy(to, bytes, static_cast<size_t>(size));
    glUnmapBuffer(GL_ARRAY_BUFFER);
    // Later uploads start on a 64-byte boundary, whatever their stride.
    s.offset = (at + size + 63) & ~GLsizeiptr{63};
    return at;
}

int32_t ProgramAttributeOfUsage(const GLProgram* p, int32_t usage) {
    switch (usage) {
        case VERTEX_USAGE_POSITION: return p->attribPosition;
        case VERTEX_USAGE_COLOUR: return p->attribColour;
        case VERTEX_USAGE_NORMAL: return p->attribNormal;
        case VERTEX_USAGE_TEXCOORD: return p->attribTextureCoord;
        default: return -1;
    }
}

}  // namespace

void GR_DrawPrimitives(int32_t kind, int32_t count, int32_t first, const void* data, int32_t layout,
                       bool whiteVertices) {
    GLProgram* p = GR_SelectProgram(layout, nullptr, whiteVertices);
    if (p == nullptr) return;
    const auto* base = static_cast<const uint8_t*>(data);
    EnabledArrays arrays;
    if ((layout & kVertexFormatBit) == 0) {
        const GLsizei stride = layout == kLayoutColour || layout == kLayoutTextured ? layout : kLayoutNormal;
        arrays.Point(p->attribPosition, 3, GL_FLOAT, false, stride, base, 0);
        if (stride == kLayoutNormal) {
            arrays.Point(p->attribNormal, 3, GL_FLOAT, false, stride, base, 12);
            arrays.Point(p->attribColour, 4, GL_UNSIGNED_BYTE, true, stride, base, 24);
            arrays.Point(p->attribTextureCoord, 2, GL_FLOAT, false, stride, base, 28);
        } else {
            arrays.Point(p->attribColour, 4, GL_UNSIGNED_BYTE, true, stride, base, 12);
            if (stride == kLayoutTextured) arrays.Point(p->attribTextureCoord, 2, GL_FLOAT, false, stride, base, 16);
        }
    } else if (const VertexFormat* f = VertexFormat_Find(static_cast<uint32_t>(layout)); f != nullptr && f->gl != nullptr) {
        for (int32_t i = 0; i < f->elementCount; ++i) {
            const VertexElement& e = f->elements[i];
            const VertexElementGL& g = f->gl[i];
            int32_t location = -1;
            if (p->attributeCount == 0) {
                location = ProgramAttributeOfUsage(p, e.usage);
            } else {
                for (int32_t a = 0; a < p->attributeCount; ++a) {
                    const GLDeclaredAttribute& attr = p->attributes[a];
                    if (attr.location >= 0 && attr.usage == e.usage && attr.usageIndex == g.usageIndex) {
                        location = attr.location;
                        break;
                    }
                }
            }
            arrays.Point(location, g.components, g.glType, g.normalised != 0, f->stride, base, e.offset);
        }
    }
    Graphics::RebindMarkedStages(p->samplerCount);
    Graphics::NoteTargetDraw();
    // A draw without the depth or stencil test neither reads nor writes
    // those buffers: their clear may wait on.
    const bool depthOrStencil = g_RenderStates.GetAppliedRenderState(RS_ZTESTENABLE) != 0 ||
                                g_RenderStates.GetAppliedRenderState(RS_STENCILENABLE) != 0;
    GR_ResolvePendingClear(true, depthOrStencil ? 0xFFFFFFFFu : GL_COLOR_BUFFER_BIT);
    glDrawArrays(GLModeOf(kind), first, count);
}

namespace {

// Whether a triangle whose three vertices have alpha 0 leaves every pixel as
// it was under the state GL holds for the draw: an engine program (its
// fragment alpha is the vertex alpha times at most the texel's; fog keeps
// alpha, the alpha test only discards) under a blend and tests that keep a
// pixel under a fragment of alpha 0.
bool InvisibleTrianglesMayGo() { return GLProgram_GetCurrent() < 0 && GR_ZeroAlphaLeavesPixels(true); }

// The batch's draw being made (DrawStreamed), its vertices in client memory;
// none at other times.
struct DrawnVertices {
    const uint8_t* vertices = nullptr;
    int32_t count = 0;
    int32_t layout = 0;
    int32_t kind = 0;
};
DrawnVertices s_drawn;

// The triangles of a list that can change a pixel: those with a vertex of
// alpha above 0, or all of them when the state lets any triangle show (see
// InvisibleTrianglesMayGo). A fully transparent rectangle over a large area
// (a fade at its end) would otherwise cost a blended pass of its size. The
// kept triangles go to the batch's scratch block in their order; count
// becomes how many vertices are left.
std::vector<uint8_t> s_visible;
const uint8_t* VisibleTriangles(int32_t kind, int32_t layout, const uint8_t* vertices, int32_t* count) {
    if (kind != PRIM_TRIANGLELIST || (layout != kLayoutColour && layout != kLayoutTextured)) return vertices;
    constexpr size_t kAlphaByte = 15;  // the colour's top byte (x, y, z, then RGBA)
    const size_t stride = static_cast<size_t>(layout), triangle = 3 * stride;
    const int32_t triangles = *count / 3;
    auto invisible = [&](const uint8_t* t) {
        return t[kAlphaByte] == 0 && t[stride + kAlphaByte] == 0 && t[2 * stride + kAlphaByte] == 0;
    };
    int32_t first = 0;
    while (first < triangles && !invisible(vertices + first * triangle)) ++first;
    if (first == triangles || !InvisibleTrianglesMayGo()) return vertices;
    s_visible.resize(static_cast<size_t>(*count) * stride);
    std::memcpy(s_visible.data(), vertices, first * triangle);
    uint8_t* out = s_visible.data() + first * triangle;
    for (int32_t i = first + 1; i < triangles; ++i) {
        const uint8_t* t = vertices + i * triangle;
        if (invisible(t)) continue;
        std::memcpy(out, t, triangle);
        out += triangle;
    }
    // Vertices past the last whole triangle draw nothing.
    *count = static_cast<int32_t>((out - s_visible.data()) / static_cast<ptrdiff_t>(stride));
    return s_visible.data();
}

// Whether every vertex of an engine program's textured draw is opaque white
// (sprites drawn untinted): the draw can then skip the vertex colour.
bool AllWhite(int32_t layout, const uint8_t* vertices, int32_t count) {
    if (layout != kLayoutTextured || GLProgram_GetCurrent() >= 0) return false;
    constexpr size_t kColour = 12;  // after x, y, z
    for (int32_t i = 0; i < count; ++i) {
        uint32_t colour;
        std::memcpy(&colour, vertices + static_cast<size_t>(i) * kLayoutTextured + kColour, sizeof(colour));
        if (colour != 0xFFFFFFFFu) return false;
    }
    return true;
}

void DrawStreamed(int32_t kind, int32_t count, const uint8_t* vertices, int32_t layout) {
    // The batch's own stride, found (and an unknown format logged) when it opened.
    const int32_t stride = s_batch.stride;
    vertices = VisibleTriangles(kind, layout, vertices, &count);
    if (count == 0) return;
    s_drawn = {vertices, count, layout, kind};
    const bool white = AllWhite(layout, vertices, count);
    const GLsizeiptr at = StreamUpload(vertices, static_cast<GLsizeiptr>(count) * stride);
    if (at < 0) {
        GR_DrawPrimitives(kind, count, 0, vertices, layout, white);
        s_drawn = {};
        return;
    }
    // Attribute offsets within the bound buffer are its byte offsets.
    GR_DrawPrimitives(kind, count, 0, reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), layout, white);
    s_drawn = {};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Once half a full batch's worth of vertices is queued, the driver is asked
    // to start drawing them: a software rasteriser then fills the earlier
    // batches on its threads while this one prepares the next, and each
    // queued piece of work stays small enough for the caches.
    s_unflushedVerts += count;
    if (s_earlyFlushVerts > 0 && s_unflushedVerts >= s_earlyFlushVerts) {
        glFlush();
        s_unflushedVerts = 0;
    }
}

}  // namespace

namespace {
// Whether nearest samples of `t` between the texture coordinates of vertices
// `first` to `first + n - 1` all have alpha 0 or full: the texels their
// bounds reach, inside the texture, with the one before each bound (a
// coordinate on a texel's edge rounds either way).
bool SamplesAlphaNoneOrFull(const GPUTexture* t, const uint8_t* vertices, int32_t first, int32_t n) {
    constexpr size_t kUV = 16;  // u, v after x, y, z and the colour
    float u0 = 1e30f, v0 = 1e30f, u1 = -1e30f, v1 = -1e30f;
    for (int32_t i = first; i < first + n; ++i) {
        float uv[2];
        std::memcpy(uv, vertices + static_cast<size_t>(i) * kLayoutTextured + kUV, sizeof(uv));
        u0 = std::min(u0, uv[0]);
        u1 = std::max(u1, uv[0]);
        v0 = std::min(v0, uv[1]);
        v1 = std::max(v1, uv[1]);
    }
    const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    if (!(u0 >= 0.0f && v0 >= 0.0f && u1 <= 1.0f && v1 <= 1.0f)) return false;
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(u0 * w)) - 1);
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(v0 * h)) - 1);
    const int32_t x1 = std::min(t->width, static_cast<int32_t>(std::floor(u1 * w)) + 1);
    const int32_t y1 = std::min(t->height, static_cast<int32_t>(std::floor(v1 * h)) + 1);
    return Graphics::TexelsAlphaNoneOrFull(t, x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

bool VertexBatch_DrawLowersAlphaIn(bool noneOrFullKeeps, int32_t box[4]) {
    const DrawnVertices& d = s_drawn;
    if (d.vertices == nullptr) return false;
    const size_t stride = static_cast<size_t>(d.layout);
    const bool engine = GLProgram_GetCurrent() < 0 && (d.layout == kLayoutColour || d.layout == kLayoutTextured);
    // Under a blend that keeps a full alpha under fragments of alpha 0 or
    // full, an engine program's fragments of vertices at full alpha, sampling
    // nearest (no levels between) texels of alpha 0 or full, leave it full:
    // each triangle of a list is taken by its own texels, any other kind by
    // all of them.
    const GPUTexture* texture = d.layout == kLayoutTextured ? s_batch.texture : nullptr;
    const bool sorted = noneOrFullKeeps && engine &&
                        (texture == nullptr || (g_BaseTextureStage >= 0 && texture->samplerDirty == 0 &&
                                                texture->samplerCache[0] == GL_NEAREST &&
                                                texture->samplerCache[1] == GL_NEAREST));
    const int32_t group = sorted && d.kind == PRIM_TRIANGLELIST ? 3 : d.count;
    const auto keeps = [&](int32_t first, int32_t n) {
        constexpr size_t kAlphaByte = 15;  // the colour's top byte (x, y, z, then RGBA)
        for (int32_t i = first; i < first + n; ++i)
            if (d.vertices[static_cast<size_t>(i) * stride + kAlphaByte] != 0xFF) return false;
        return texture == nullptr || SamplesAlphaNoneOrFull(texture, d.vertices, first, n);
    };
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint l = viewport[0], b = viewport[1], r = viewport[0] + viewport[2], t = viewport[1] + viewport[3];
    const float* m = g_Matrices[MATRIX_WORLD_VIEW_PROJECTION].m;
    // An engine program places the vertices by the matrix; an affine one
    // keeps them inside their bounds' pixels, a pixel more on every side.
    const bool placed = engine && m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool lowers = false;
    for (int32_t first = 0; first + group <= d.count && group > 0; first += group) {
        if (sorted && keeps(first, group)) continue;
        lowers = true;
        if (!placed) break;
        for (int32_t i = first; i < first + group; ++i) {
            float p[3];
            std::memcpy(p, d.vertices + static_cast<size_t>(i) * stride, sizeof(p));
            const float px = (m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12] + 1.0f) * 0.5f * static_cast<float>(viewport[2]);
            const float py = (m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13] + 1.0f) * 0.5f * static_cast<float>(viewport[3]);
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
    }
    if (!lowers) {
        box[0] = box[1] = box[2] = box[3] = 0;
        return true;
    }
    if (placed && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1) &&
        std::fabs(x0) < 1e8f && std::fabs(x1) < 1e8f && std::fabs(y0) < 1e8f && std::fabs(y1) < 1e8f) {
        l = std::max(l, viewport[0] + static_cast<GLint>(std::floor(x0)) - 1);
        b = std::max(b, viewport[1] + static_cast<GLint>(std::floor(y0)) - 1);
        r = std::min(r, viewport[0] + static_cast<GLint>(std::ceil(x1)) + 1);
        t = std::min(t, viewport[1] + static_cast<GLint>(std::ceil(y1)) + 1);
    }
    if (glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) {
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        l = std::max(l, scissor[0]);
        b = std::max(b, scissor[1]);
        r = std::min(r, scissor[0] + scissor[2]);
        t = std::min(t, scissor[1] + scissor[3]);
    }
    box[0] = l;
    box[1] = b;
    box[2] = std::max(l, r);
    box[3] = std::max(b, t);
    return true;
}

int32_t VertexBatch_SetEarlyFlushVerts(int32_t verts) {
    const int32_t previous = s_earlyFlushVerts;
    s_earlyFlushVerts = verts > 0 ? verts : 0;
    s_unflushedVerts = 0;
    return previous;
}

void VertexBatch_ReleaseStream() {
    if (s_stream.name != 0) glDeleteBuffers(1, &s_stream.name);
    s_stream = StreamBuffer{};
}

void VertexBatch_SetRecorder(std::vector<VertexBatchRecord>* records, bool draw) {
    CapturePending();
    s_recorder.records = records;
    s_recorder.pendingOffset = -1;
    s_recorder.draw = draw;
}

bool VertexBatch_IsRecording() { return s_recorder.records != nullptr; }
