// Nine-slice settings: the native struct with its six properties, the
// stretch geometry drawn straight into the vertex batch, and the tiled mesh
// built once per (size, frame, sprite) and kept.
//
// Sections: the struct and its properties; frame sources and slice sizes;
// stretch geometry; the tile mesh; drawing.
#include "Sprite/Sprite_NineSlice.h"

#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_AssetUse.h"
#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/Instance_GC.h"
#include "MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Base/Function_Result.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// The struct and its properties

namespace {
CObjectBase* s_prototype = nullptr;

constexpr int32_t kModeCount = 5;

NineSlice* Self(CInstance* self) { return reinterpret_cast<NineSlice*>(self); }

// A getter's index is its one argument; a setter gets the value and, after
// it (not counted in argc), the index.
int64_t IndexOf(int32_t argc, RValue** args, int32_t at) {
    if (args == nullptr || (at == 0 && argc < 1) || args[at] == nullptr) return ARRAY_INDEX_WHOLE;
    return static_cast<int32_t>(args[at]->v64);
}

bool IsWhole(int64_t index) { return index == ARRAY_INDEX_WHOLE; }

// left, top, right and bottom: plain integer properties that mark the mesh.
template <int32_t NineSlice::*Field>
RValue& GetBorder(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    if (!IsWhole(IndexOf(argc, args, 0))) {
        RuntimeError_Printf("trying to index a property which is not an array");
        return result;
    }
    Result_SetReal(result, Self(self)->*Field);
    return result;
}
template <int32_t NineSlice::*Field>
RValue& SetBorder(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    if (!IsWhole(IndexOf(argc, args, 1))) {
        RuntimeError_Printf("trying to index a property which is not an array");
        return result;
    }
    Self(self)->*Field = RValue_ToInt32(args[0]);
    Self(self)->m_dirty = true;
    return result;
}

RValue& GetEnabled(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    if (!IsWhole(IndexOf(argc, args, 0))) {
        RuntimeError_Printf("trying to index a property which is not an array");
        return result;
    }
    Result_SetReal(result, Self(self)->m_enabled ? 1.0 : 0.0);
    return result;
}
RValue& SetEnabled(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    if (!IsWhole(IndexOf(argc, args, 1))) {
        RuntimeError_Printf("trying to index a property which is not an array");
        return result;
    }
    Self(self)->m_enabled = RValue_ToBool(args[0]);
    return result;
}

RValue& GetTileMode(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    const int64_t index = IndexOf(argc, args, 0);
    NineSlice* n = Self(self);
    if (IsWhole(index)) {
        RValue_Free(&result);
        result.pArray = Array_New(kModeCount);
        result.flags = 0;
        result.kind = KIND_ARRAY;
        for (int32_t i = 0; i < kModeCount; ++i) {
            RValue& cell = result.pArray->m_pArray[i];
            cell.val = n->m_tileModes[i];
            cell.flags = 0;
            cell.kind = KIND_NUMBER;
        }
    } else if (index >= 0 && index < kModeCount) {
        Result_SetReal(result, n->m_tileModes[index]);
    } else {
        RuntimeError_Printf("trying to access index %d from an array with %d elements", static_cast<int32_t>(index),
                            kModeCount);
    }
    return result;
}

RValue& SetTileMode(CInstance* self, CInstance*, RValue& result, int32_t argc, RValue** args) {
    const int64_t index = IndexOf(argc, args, 1);
    NineSlice* n = Self(self);
    if (!IsWhole(index)) {
        if (index < 0 || index >= kModeCount) {
            RuntimeError_Printf("trying to access index %d from an array with %d elements",
                                static_cast<int32_t>(index), kModeCount);
            return result;
        }
        // An indexed write stores the value unchecked (drawn as "once" when
        // outside the modes).
        n->m_tileModes[index] = RValue_ToInt32(args[0]);
        n->m_dirty = true;
        return result;
    }
    const RValue* value = args[0];
    if (KindOf(*value) != KIND_ARRAY || value->pArray == nullptr) return result;
    RValueArray* array = value->pArray;
    const int32_t length = RValueArray_Length(array);
    if (length < kModeCount) {
        if (length > 0 && array->m_pArray == nullptr)
            RuntimeError_Printf("Invalid array passed to tilemode property");
        else
            RuntimeError_Printf("Array passed to tilemode property is too small - should have %d elements",
                                kModeCount);
        return result;
    }
    for (int32_t i = 0; i < kModeCount; ++i) {
        int32_t mode = RValue_ToInt32(RValueArray_ElementAt(array, i));
        if (mode < NINESLICE_STRETCH || mode > NINESLICE_HIDE) {
            LogConsole.Output("Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n",
                              mode);
            mode = NINESLICE_STRETCH;
        }
        n->m_tileModes[i] = mode;
    }
    n->m_dirty = true;
    return result;
}

const NativeMethodRow kProperties[] = {
    {"left", &GetBorder<&NineSlice::m_left>, &SetBorder<&NineSlice::m_left>},
    {"top", &GetBorder<&NineSlice::m_top>, &SetBorder<&NineSlice::m_top>},
    {"right", &GetBorder<&NineSlice::m_right>, &SetBorder<&NineSlice::m_right>},
    {"bottom", &GetBorder<&NineSlice::m_bottom>, &SetBorder<&NineSlice::m_bottom>},
    {"enabled", &GetEnabled, &SetEnabled},
    {"tilemode", &GetTileMode, &SetTileMode},
};
}  // namespace

NineSlice::NineSlice() : CObjectBase(0, KIND_UNSET) {
    m_handle = GCObjectTable::Add(&g_GCObjectTable, this);
    m_generation = GC_GetCurrentGeneration();
    GC_TrackHandle(m_generation, m_handle);
    m_objectKind = OBJECT_KIND_NINESLICE;
    InitNativeStruct(&s_prototype, "NineSlice", "NineSlicePrototype", kProperties,
                     static_cast<int32_t>(sizeof kProperties / sizeof kProperties[0]));
}

NineSlice::~NineSlice() {
    MemoryManager::Free(m_pPositions);
    MemoryManager::Free(m_pUVs);
}

void NineSlice::Free(uint32_t flags) {
    ClearWeakRefs();
    FreeVariables(flags, nullptr);
    delete this;
}

void NineSlice::FreeDeferred(uint32_t flags, GCReleaseList* list) {
    FreeVariables(flags, list);
    delete this;
}

void NineSlice::Attach() {
    if (m_attached++ == 0) GC_AddRoot(this);
}

void NineSlice::Detach() {
    if (m_attached > 0 && --m_attached == 0) GC_RemoveRoot(this);
}

void NineSlice_ForgetPrototype() { s_prototype = nullptr; }

// The sprite side: the struct is shared, never owned; while attached it is a
// root, so the collector keeps it for the sprite.
void CSprite::SetNineSlice(NineSlice* nineSlice) {
    if (nineSlice == m_pNineSlice) return;
    if (nineSlice != nullptr) nineSlice->Attach();
    if (m_pNineSlice != nullptr) m_pNineSlice->Detach();
    m_pNineSlice = nineSlice;
}

bool CSprite::NineSliceEnabled() const { return m_pNineSlice != nullptr && m_pNineSlice->m_enabled; }

// ---------------------------------------------------------------------------
// Frame sources and slice sizes

namespace {
// Where a frame's pixels lie on its page, in frame pixels.
struct FrameSource {
    GPUTexture* texture = nullptr;
    float texelW = 0.0f, texelH = 0.0f;
    float sx = 0.0f, sy = 0.0f;  // the trimmed image's top-left on the page
    float ox = 0.0f, oy = 0.0f;  // the trimmed image's place in the frame
    float cw = 0.0f, ch = 0.0f;  // the trimmed size
    float kx = 1.0f, ky = 1.0f;  // frame pixels per page texel

    float U(float a) const { return (sx + (a - ox) / kx) * texelW; }
    float V(float b) const { return (sy + (b - oy) / ky) * texelH; }
};

bool SourceOf(const CSprite* sprite, int32_t frame, FrameSource* s) {
    AssetUse_Note(kAssetUseSprite, sprite->m_index);
    TexturePage* page = nullptr;
    if (sprite->m_ppEntries != nullptr) {
        const TPE* e = sprite->GetFrameEntry(frame);
        if (e == nullptr) return false;
        page = Texture_Get(e->texture, false, false, false, true);
        s->sx = e->x;
        s->sy = e->y;
        s->ox = e->xOffset;
        s->oy = e->yOffset;
        s->cw = e->targetWidth;
        s->ch = e->targetHeight;
        s->kx = e->width != 0 ? s->cw / static_cast<float>(e->width) : 1.0f;
        s->ky = e->height != 0 ? s->ch / static_cast<float>(e->height) : 1.0f;
        if (s->kx == 0.0f) s->kx = 1.0f;
        if (s->ky == 0.0f) s->ky = 1.0f;
    } else {
        const int32_t id = frame < sprite->m_textureCount ? sprite->m_pTextures[frame] : -1;
        if (!Texture_EnsureLoaded(id, false, false, false, true)) return false;
        page = Texture_Get(id, false, false, false, true);
        s->cw = static_cast<float>(sprite->m_width);
        s->ch = static_cast<float>(sprite->m_height);
    }
    if (page == nullptr || page->texture == nullptr) return false;
    s->texture = page->texture;
    s->texelW = page->texelWidth;
    s->texelH = page->texelHeight;
    return true;
}

// The grid along one axis: source lines in frame pixels and target lines in
// target pixels (both from 0).
struct Axis {
    float src[4];
    float dst[4];
    float scale;        // of the centre
    float centreTarget;  // the centre's target size
    bool centreEmpty;    // the borders cover the frame: the centre draws nothing
};

// size: the target's absolute size; full: the frame's size; low and high:
// the borders. A centre of no pixels (the borders cover the frame) is drawn
// empty rather than scaled by an infinite factor.
Axis SliceAxis(float size, float full, float low, float high) {
    Axis a{};
    const float centre = full - low - high;
    const float lowPart = std::min(size, low);
    const float highPart = size < low ? 0.0f : size < low + high ? size - low : high;
    const bool squeezed = size < low || size < low + high;
    a.centreEmpty = centre <= 0.0f;
    a.scale = squeezed || a.centreEmpty ? 0.0f : (size - low - high) / centre;
    a.centreTarget = squeezed ? 0.0f : size - low - high;
    a.src[0] = 0.0f;
    a.src[1] = lowPart;
    a.src[2] = lowPart + centre;
    a.src[3] = a.src[2] + highPart;
    a.dst[0] = 0.0f;
    a.dst[1] = a.src[1];
    a.dst[2] = a.dst[1] + a.centreTarget;
    a.dst[3] = a.dst[2] + highPart;
    return a;
}

uint32_t ColourWord(uint32_t colour, float alpha) {
    const float a = std::trunc(alpha * 255.0f);
    const uint32_t byte = a <= 0.0f ? 0u : a >= 255.0f ? 255u : static_cast<uint32_t>(a);
    return (colour & 0xFFFFFFu) | byte << 24;
}

// Places a point relative to the draw position: rotated (as the rotation
// matrix of the renderer builds it) when the angle is not 0, then moved.
struct Placement {
    float x, y, c, s;
    bool rotate;
    Placement(float px, float py, float degrees) : x(px), y(py), rotate(degrees != 0.0f) {
        const float r = degrees * 3.1415927f / 180.0f;
        c = std::cos(r);
        s = std::sin(r);
    }
    void Put(Vertex24* v, float px, float py, uint32_t colour, float u, float w) const {
        if (rotate) {
            const float rx = c * px + s * py;
            py = -s * px + c * py;
            px = rx;
        }
        v->x = px + x;
        v->y = py + y;
        v->z = GR_Depth;
        v->colour = colour;
        v->u = u;
        v->v = w;
    }
};

// The six corners of a quad in the order that keeps the on-screen winding
// whatever the signs: indexes into {TL, TR, BL, BR}.
const int32_t kSameSigns[6] = {0, 1, 2, 2, 1, 3};
const int32_t kOneFlipped[6] = {2, 1, 0, 3, 1, 2};
}  // namespace

// ---------------------------------------------------------------------------
// Stretch geometry

namespace {
void DrawStretch(const NineSlice& n, const FrameSource& s, const CSprite* sprite, bool ignoreOrigin, float x,
                 float y, float width, float height, float angle, float alpha, uint32_t colour) {
    const float W = std::fabs(width), H = std::fabs(height);
    const auto SW = static_cast<float>(sprite->m_width), SH = static_cast<float>(sprite->m_height);
    Axis ax = SliceAxis(W, SW, static_cast<float>(n.m_left), static_cast<float>(n.m_right));
    Axis ay = SliceAxis(H, SH, static_cast<float>(n.m_top), static_cast<float>(n.m_bottom));
    // Clamp the source lines to the trimmed image; the target lines of the
    // low part and of the trim edge follow them.
    const auto clampAxis = [](Axis* a, float lo, float hi) {
        for (float& v : a->src) v = std::clamp(v, lo, std::max(lo, hi));
        a->dst[0] = a->src[0];
        a->dst[1] = a->src[1];
        a->dst[2] = a->dst[1] + (a->centreEmpty ? a->centreTarget : (a->src[2] - a->src[1]) * a->scale);
        a->dst[3] = a->dst[2] + (a->src[3] - a->src[2]);
    };
    if (s.ox > 0.0f || s.ox + s.cw < SW) clampAxis(&ax, s.ox, s.ox + s.cw);
    if (s.oy > 0.0f || s.oy + s.ch < SH) clampAxis(&ay, s.oy, s.oy + s.ch);
    const float ex = width < 0.0f ? -1.0f : 1.0f, ey = height < 0.0f ? -1.0f : 1.0f;
    const float offX = ignoreOrigin || SW == 0.0f ? 0.0f : static_cast<float>(sprite->m_xOrigin) * W / SW;
    const float offY = ignoreOrigin || SH == 0.0f ? 0.0f : static_cast<float>(sprite->m_yOrigin) * H / SH;
    const Placement place(x, y, angle);
    const uint32_t word = ColourWord(colour, alpha);
    const int32_t* order = ex == ey ? kSameSigns : kOneFlipped;
    auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, s.texture, kLayoutTextured, 54));
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t col = 0; col < 3; ++col) {
            // An empty centre leaves its column or row blank (a quad of no area).
            const bool blank = (col == 1 && ax.centreEmpty) || (row == 1 && ay.centreEmpty);
            const float X[2] = {ax.dst[col], blank ? ax.dst[col] : ax.dst[col + 1]};
            const float Y[2] = {ay.dst[row], ay.dst[row + 1]};
            const float U[2] = {s.U(ax.src[col]), s.U(ax.src[col + 1])};
            const float V[2] = {s.V(ay.src[row]), s.V(ay.src[row + 1])};
            for (int32_t k = 0; k < 6; ++k) {
                const int32_t corner = order[k];
                const int32_t i = corner & 1, j = corner >> 1;
                place.Put(v++, ex * X[i] - ex * offX, ey * Y[j] - ey * offY, word, U[i], V[j]);
            }
        }
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// The tile mesh

void NineSlice::AddVertex(float x, float y, float u, float v) {
    if (m_meshCount == m_meshCapacity) {
        const int32_t capacity = m_meshCapacity == 0 ? 1 : m_meshCapacity * 2;
        m_pPositions = static_cast<float*>(MM_REALLOC(m_pPositions, sizeof(float) * 2 * capacity));
        m_pUVs = static_cast<float*>(MM_REALLOC(m_pUVs, sizeof(float) * 2 * capacity));
        m_meshCapacity = capacity;
    }
    m_pPositions[2 * m_meshCount] = x;
    m_pPositions[2 * m_meshCount + 1] = y;
    m_pUVs[2 * m_meshCount] = u;
    m_pUVs[2 * m_meshCount + 1] = v;
    ++m_meshCount;
}

namespace {
// One visible span of a copy along an axis: where it lies in the target and
// its texture coordinate at each end.
struct Span {
    float lo, hi, tlo, thi;
};

// A copy placed from `start` over `size` target pixels, showing the source
// [src0, src1] (its texture coordinates t0, t1), with the part of the source
// outside [trimLo, trimHi] left out and cut at `end`; mirrored swaps the
// source's ends (and the trim cut with them). False when nothing shows.
bool CopySpan(float start, float size, float end, float src0, float src1, float trimLo, float trimHi, float t0,
              float t1, bool mirrored, Span* out) {
    const float length = src1 - src0;
    if (length <= 0.0f || size <= 0.0f) return false;
    float cutLo = std::max(0.0f, trimLo - src0) / length;
    float cutHi = std::max(0.0f, src1 - trimHi) / length;
    if (mirrored) {
        std::swap(cutLo, cutHi);
        std::swap(t0, t1);
    }
    const float lo = start + size * cutLo;
    const float hi = std::min(start + size * (1.0f - cutHi), end);
    if (hi <= lo) return false;
    out->lo = lo;
    out->hi = hi;
    out->tlo = t0 + (t1 - t0) * ((lo - start) / size);
    out->thi = t0 + (t1 - t0) * ((hi - start) / size);
    return true;
}
}  // namespace

void NineSlice::BuildMesh(int32_t frame, CSprite* sprite, float width, float height) {
    m_cachedWidth = width;
    m_cachedHeight = height;
    m_cachedSprite = sprite->m_index;
    m_cachedFrame = frame;
    m_dirty = false;
    m_meshCount = 0;
    FrameSource s;
    if (!SourceOf(sprite, frame, &s)) return;
    const float W = std::fabs(width), H = std::fabs(height);
    const auto SW = static_cast<float>(sprite->m_width), SH = static_cast<float>(sprite->m_height);
    const Axis ax = SliceAxis(W, SW, static_cast<float>(m_left), static_cast<float>(m_right));
    const Axis ay = SliceAxis(H, SH, static_cast<float>(m_top), static_cast<float>(m_bottom));
    const float ex = width < 0.0f ? -1.0f : 1.0f, ey = height < 0.0f ? -1.0f : 1.0f;
    m_originOffset[0] = SW != 0.0f ? ex * static_cast<float>(sprite->m_xOrigin) * W / SW : 0.0f;
    m_originOffset[1] = SH != 0.0f ? ey * static_cast<float>(sprite->m_yOrigin) * H / SH : 0.0f;
    const int32_t modes[9] = {0, m_tileModes[NINESLICE_TOP], 0,
                              m_tileModes[NINESLICE_LEFT], m_tileModes[NINESLICE_CENTRE], m_tileModes[NINESLICE_RIGHT],
                              0, m_tileModes[NINESLICE_BOTTOM], 0};
    const int32_t* order = ex == ey ? kSameSigns : kOneFlipped;
    const float trimRight = s.ox + s.cw, trimBottom = s.oy + s.ch;
    for (int32_t cell = 0; cell < 9; ++cell) {
        const int32_t row = cell / 3, col = cell % 3, mode = modes[cell];
        const float sx0 = ax.src[col], sx1 = ax.src[col + 1], sy0 = ay.src[row], sy1 = ay.src[row + 1];
        if (mode == NINESLICE_HIDE || sx1 <= sx0 || sy1 <= sy0) continue;
        if (sx1 <= s.ox || sy1 <= s.oy) continue;
        const float X0 = ax.dst[col], X1 = ax.dst[col + 1], Y0 = ay.dst[row], Y1 = ay.dst[row + 1];
        const float u0 = s.U(sx0), u1 = s.U(sx1), v0 = s.V(sy0), v1 = s.V(sy1);
        // Stretch: one copy over the whole cell. Repeat and mirror: copies at
        // the source's size, as many as cover the cell. Anything else: one.
        const bool stretch = mode == NINESLICE_STRETCH;
        const float tileW = stretch ? X1 - X0 : sx1 - sx0, tileH = stretch ? Y1 - Y0 : sy1 - sy0;
        if (tileW <= 0.0f || tileH <= 0.0f) continue;
        const bool tiled = mode == NINESLICE_REPEAT || mode == NINESLICE_MIRROR;
        const int64_t cols = tiled ? static_cast<int64_t>(std::ceil((X1 - X0) / tileW)) : 1;
        const int64_t rows = tiled ? static_cast<int64_t>(std::ceil((Y1 - Y0) / tileH)) : 1;
        for (int64_t i = 0; i < rows; ++i) {
            Span sy;
            const bool flipV = mode == NINESLICE_MIRROR && (i & 1) != 0;
            if (!CopySpan(Y0 + static_cast<float>(i) * tileH, tileH, Y1, sy0, sy1, s.oy, trimBottom, v0, v1, flipV, &sy))
                continue;
            for (int64_t j = 0; j < cols; ++j) {
                Span sx;
                const bool flipU = mode == NINESLICE_MIRROR && (j & 1) != 0;
                if (!CopySpan(X0 + static_cast<float>(j) * tileW, tileW, X1, sx0, sx1, s.ox, trimRight, u0, u1, flipU,
                              &sx))
                    continue;
                const float px[2] = {sx.lo, sx.hi}, py[2] = {sy.lo, sy.hi};
                const float pu[2] = {sx.tlo, sx.thi}, pv[2] = {sy.tlo, sy.thi};
                for (int32_t k = 0; k < 6; ++k) {
                    const int32_t a = order[k] & 1, b = order[k] >> 1;
                    AddVertex(ex * px[a], ey * py[b], pu[a], pv[b]);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing

void NineSlice::Draw(uint32_t colour, int32_t frame, CSprite* sprite, bool ignoreOrigin, float x, float y,
                     float width, float height, float angle, float alpha) {
    if (sprite == nullptr || sprite->m_type != SPRITE_TYPE_BITMAP || sprite->m_numb < 1) return;
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    frame %= sprite->m_numb;
    if (frame < 0) frame += sprite->m_numb;
    // Every part stretched: the quads straight from the slice lines, no mesh.
    // Any other mode goes through the mesh, which places a trimmed frame's
    // cells by their own clipping.
    bool allStretch = true;
    for (int32_t i = 0; i <= NINESLICE_CENTRE; ++i) allStretch &= m_tileModes[i] == NINESLICE_STRETCH;
    if (allStretch) {
        FrameSource s;
        if (SourceOf(sprite, frame, &s))
            DrawStretch(*this, s, sprite, ignoreOrigin, x, y, width, height, angle, alpha, colour);
        return;
    }
    if (m_dirty || m_cachedWidth != width || m_cachedHeight != height || m_cachedFrame != frame ||
        m_cachedSprite != sprite->m_index)
        BuildMesh(frame, sprite, width, height);
    if (m_meshCount < 3) return;
    FrameSource s;
    if (!SourceOf(sprite, frame, &s)) return;
    const Placement place(x, y, angle);
    const uint32_t word = ColourWord(colour, alpha);
    const float offX = ignoreOrigin ? 0.0f : m_originOffset[0], offY = ignoreOrigin ? 0.0f : m_originOffset[1];
    const int32_t chunk = VertexBatch_MaxVerts() / 3 * 3;
    for (int32_t first = 0; first + 3 <= m_meshCount; first += chunk) {
        const int32_t n = std::min(chunk, (m_meshCount - first) / 3 * 3);
        auto* v = static_cast<Vertex24*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, s.texture, kLayoutTextured, n));
        for (int32_t i = first; i < first + n; ++i)
            place.Put(v++, m_pPositions[2 * i] - offX, m_pPositions[2 * i + 1] - offY, word, m_pUVs[2 * i],
                      m_pUVs[2 * i + 1]);
    }
}
