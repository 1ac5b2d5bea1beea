// Vector sprites: the reader (every count checked against the bytes left and
// every index against what it indexes), bitmap and gradient textures, the
// collision masks that come with the data, and drawing a frame's display
// list with stencil clips, fills and fringes.
//
// Sections: the data; reading; masks and the sprite; drawing.
#include "Sprite/Sprite_Vector.h"

#include "Base/Debug_Console.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/JPEG_Main.h"
#include "Shader/Shader_Main.h"
#include "Base/LoadSave.h"
#include "MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------
// The data

namespace {
constexpr float kTwips = 0.05f;  // vector coordinates are twentieths of a pixel
// Limit for each side of a raw bitmap or a mask. At the limit a bitmap takes 16384 * 16384 * 4 =
// 1073741824 bytes, which still fits an int32_t.
constexpr int32_t kMaxImageSide = 16384;
// The most points DrawPart transforms for one part of a mesh. DrawObject skips meshes whose fill
// has more.
constexpr uint32_t kMaxScratch = 65536;

// The reader stores a kind it does not know as FILL_NONE, and DrawObject draws nothing for that.
enum FillKind : int32_t { FILL_NONE = 0, FILL_SOLID = 1, FILL_GRADIENT = 2, FILL_BITMAP = 3 };

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    // The defaults are the identity, so a fresh Affine can be changed in just the members that
    // matter, as DrawSWF does.
    float a = 1, c = 0, tx = 0, b = 0, d = 1, ty = 0;
    void Apply(float x, float y, float* ox, float* oy) const {
        *ox = a * x + c * y + tx;
        *oy = b * x + d * y + ty;
    }
    // This, then next.
    Affine Then(const Affine& n) const {
        // Order matters. A move by tx = -20 followed by a scale of 0.05 gives tx = 0.05 * -20 =
        // -1; the other way round tx would stay -20.
        Affine r;
        r.a = n.a * a + n.c * b;
        r.c = n.a * c + n.c * d;
        r.tx = n.a * tx + n.c * ty + n.tx;
        r.b = n.b * a + n.d * b;
        r.d = n.b * c + n.d * d;
        r.ty = n.b * tx + n.d * ty + n.ty;
        return r;
    }
};

// Which members hold something depends on kind. A gradient is drawn from a frame entry when entry
// is 0 or more, otherwise from the texture generated for it.
struct FillStyle {
    int32_t kind = FILL_NONE;
    uint32_t colour = 0;  // RGBA bytes (red first)
    int32_t gradientType = 0;
    int32_t entry = -1;   // frame entry of a gradient (format 8 and later)
    Affine matrix;
    std::vector<std::pair<int32_t, uint32_t>> records;  // ratio, colour
    // Owned by the style and released in VectorData_Free.
    int32_t texture = -1;  // generated gradient
    int32_t bitmapMode = 0;
    int32_t bitmapItem = -1;  // bound bitmap item, -1 unbound
};

// Vertices and normals are x, y pairs, triangles are index triples and edges index pairs. An edge
// index is used for both the vertex and the normal of that number. A negative style means that
// part is not drawn.
struct Mesh {
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<float> fillVerts, lineVerts, fillNormals, lineNormals;
    std::vector<uint32_t> fillTris, lineTris, fillEdges, lineEdges;
};

struct Subshape {
    std::vector<FillStyle> fills;
    std::vector<uint32_t> lineColours;
    std::vector<Mesh> meshes;
};
}  // namespace

// Type 1 is a shape and type 2 a bitmap. Items of other types stay in the list as empty places,
// because display objects name items by their position. The texture is owned, while entry only
// refers to the sprite's frame entries.
struct VectorItem {
    int32_t type = 0;
    int32_t id = 0;
    std::vector<Subshape> subshapes;  // shapes
    int32_t texture = -1;             // decoded bitmaps
    int32_t entry = -1;               // bitmaps of format 8 and later
    int32_t width = 0, height = 0;
};

// One placed item of a frame. The mul values are in 256ths, so 256 leaves a channel as it is, and
// add is in byte units. A clipDepth above 0 makes the object a clip for later objects up to that
// depth.
struct DisplayObject {
    int32_t flag = 0, item = 0, depth = 0, clipDepth = 0;
    int32_t mul[4] = {256, 256, 256, 256}, add[4] = {}, fringeAdd[4] = {};
    float bounds[4] = {};
    Affine matrix;
};

struct VectorFrame {
    float bounds[4] = {};
    std::vector<DisplayObject> objects;
};

// Version 4 stands for data that carry no version word. From version 8 on bitmaps come from the
// sprite's frame entries, before that from the data itself.
struct VectorData {
    int32_t version = 4;
    std::vector<VectorItem> items;
    std::vector<VectorFrame> frames;
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Frees the textures made while reading, then the data. It also works on data read only in part,
// since a texture that was not made is still -1. Pages behind frame entries are not touched.
void VectorData_Free(VectorData* data) {
    if (data == nullptr) return;
    for (VectorItem& item : data->items) {
        if (item.texture >= 0) Texture_Free(item.texture);
        for (Subshape& s : item.subshapes)
            for (FillStyle& f : s.fills)
                if (f.texture >= 0) Texture_Free(f.texture);
    }
    delete data;
}

// Gives left, top, right, bottom, which is not the order in which the data store them. The box is
// left unchanged when there is no data.
bool VectorData_GetBounds(const VectorData* data, float box[4]) {
    if (data == nullptr) return false;
    box[0] = data->left;
    box[1] = data->top;
    box[2] = data->right;
    box[3] = data->bottom;
    return true;
}

// ---------------------------------------------------------------------------
// Reading

namespace {
// Little-endian words from a block whose end is known; a read past it marks
// the cursor failed (and reads zeros).
class Cursor {
public:
    Cursor(const uint8_t* p, size_t size) : m_p(p), m_left(size) {}
    bool Ok() const { return m_ok; }
    size_t Left() const { return m_left; }
    const uint8_t* Here() const { return m_p; }
    bool Fail(const char* why) {
        // Keeps the first reason only, so that failures following from it do not hide it.
        if (m_ok) m_why = why;
        m_ok = false;
        return false;
    }
    const char* Why() const { return m_why; }
    // After a failure this gives 0, so callers can read a run of fields and test Ok() once at the
    // end.
    uint32_t U32() {
        if (!m_ok || m_left < 4) {
            Fail("data end early");
            return 0;
        }
        uint32_t v;
        // Copied bytewise because the position need not be aligned for a word.
        std::memcpy(&v, m_p, 4);
        m_p += 4;
        m_left -= 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // Returns a pointer into the block, not a copy, so it lives as long as the data. On failure it
    // is null and the position does not move.
    const uint8_t* Bytes(size_t n) {
        if (!m_ok || m_left < n) {
            Fail("data end early");
            return nullptr;
        }
        const uint8_t* at = m_p;
        m_p += n;
        m_left -= n;
        return at;
    }
    void Skip(size_t n) { Bytes(n); }
    // A count of elements of `size` bytes each that must fit in what is left
    // (a count with the top bit set never does).
    uint32_t Count(size_t size, const char* what) {
        // With 100 bytes left and elements of 8 bytes, up to 12 are accepted. The division cannot
        // overflow as a product could, and the limit keeps a bad count from causing a huge
        // allocation in the caller.
        const uint32_t n = U32();
        if (m_ok && (n & 0x80000000u) != 0) Fail(what);
        else if (m_ok && size > 0 && n > m_left / size) Fail(what);
        return m_ok ? n : 0;
    }

private:
    const uint8_t* m_p;
    size_t m_left;
    bool m_ok = true;
    const char* m_why = nullptr;
};

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8 and 0 stays 0.
size_t Padded(size_t n) { return (n + 3) & ~size_t{3}; }

// The gradient colour at ratio r.
uint32_t GradientColour(const std::vector<std::pair<int32_t, uint32_t>>& records, int32_t r) {
    // The search below takes the records to be in rising order of ratio. Without records the
    // colour is 0, fully transparent.
    if (records.empty()) return 0;
    r = std::clamp(r, 0, 255);
    // Below the first record its colour holds, and above the last record the last colour does.
    if (r < records[0].first) return records[0].second;
    for (size_t k = 1; k < records.size(); ++k) {
        if (records[k].first < r) continue;
        const int32_t span = records[k].first - records[k - 1].first;
        // Position between the two records in 256ths: with records at 0 and 255, r = 128 gives
        // 32768 / 255 = 128. Two records of equal ratio have span 0 and take the earlier colour
        // instead of dividing by zero.
        const int32_t t = span == 0 ? 0 : ((r - records[k - 1].first) << 8) / span;
        uint32_t out = 0;
        for (int32_t ch = 0; ch < 4; ++ch) {
            const int32_t c0 = static_cast<int32_t>((records[k - 1].second >> (8 * ch)) & 0xFF);
            const int32_t c1 = static_cast<int32_t>((records[k].second >> (8 * ch)) & 0xFF);
            // Each half is truncated by itself: for c0 = 0, c1 = 255 and t = 128 the result is 0 +
            // 127 = 127, and for two ends of 255 it is 127 + 127 = 254.
            const int32_t c = ((c0 * (256 - t)) >> 8) + t * c1 / 256;
            out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << (8 * ch);
        }
        return out;
    }
    return records.back().second;
}

// Type 0 becomes a strip of 256 x 1 texels, one for each ratio; type 1 becomes a radial picture of
// 64 x 64. Other types get no texture.
int32_t GradientTexture(const FillStyle& f) {
    if (f.gradientType == 0) {
        uint32_t pixels[256];
        for (int32_t i = 0; i < 256; ++i) pixels[i] = GradientColour(f.records, i);
        return Texture_CreateFromPixels(256, 1, reinterpret_cast<const uint8_t*>(pixels), sizeof pixels, 6, 0);
    }
    if (f.gradientType == 1) {
        std::vector<uint32_t> pixels(64 * 64);
        for (int32_t i = 0; i < 64; ++i)
            for (int32_t j = 0; j < 64; ++j) {
                // The centre is texel (31, 31), and a distance of 31 texels is ratio 255. The
                // corner (0, 0) is about 43.8 away, which gives 360 and is clamped to 255.
                const float dist = std::sqrt(static_cast<float>((j - 31) * (j - 31) + (i - 31) * (i - 31)));
                const auto ratio = static_cast<int32_t>(dist / 31.0f * 255.0f);
                pixels[static_cast<size_t>(i * 64 + j)] = GradientColour(f.records, std::clamp(ratio, 0, 255));
            }
        return Texture_CreateFromPixels(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()), 64 * 64 * 4, 6, 0);
    }
    return -1;
}

// Decodes a bitmap item of a format before 8 into a texture. False for data
// that contradict their own sizes; an image that does not decode (or a kind
// beyond 9) leaves the item without a texture.
bool DecodeBitmap(VectorItem* item, int32_t kind, int32_t width, int32_t height, const uint8_t* d1, uint32_t l1,
                  const uint8_t* d2, uint32_t l2, const uint8_t* d3, uint32_t l3, const uint8_t* tables,
                  uint32_t tableLength) {
    // The stored size holds for raw pixels; an encoded image replaces it below with the size its
    // decoder reports.
    item->width = width;
    item->height = height;
    std::vector<uint8_t> pixels;
    uint8_t* decoded = nullptr;
    int32_t w = width, h = height;
    if (kind >= 0 && kind <= 4) {
        // The kind names the decoder; data of another encoding does not decode.
        if (kind == 0 && tableLength > 0) {
            // The tables from the head of the data are put before the image's own bytes to make
            // one JPEG stream. Without tables, kind 0 is decoded like kind 1.
            std::vector<uint8_t> joined(tables, tables + tableLength);
            joined.insert(joined.end(), d1, d1 + l1);
            decoded = ReadJPEG(joined.data(), static_cast<uint32_t>(joined.size()), &w, &h, false);
        } else if (kind <= 2) {
            decoded = ReadJPEG(d1, l1, &w, &h, false);
        } else if (kind == 3) {
            decoded = ReadPNG(d1, l1, &w, &h, false);
        } else {
            decoded = ReadGIF(d1, l1, &w, &h, false, true);
        }
        // Not a failure of the sprite: the item just has no texture, and fills that use it are
        // left out when drawing.
        if (decoded == nullptr) return true;
        if (kind == 2) {
            // The alpha of each pixel, inflated from data2.
            CStream compressed(0);
            compressed.Borrow(const_cast<uint8_t*>(d2), l2);
            compressed.Seek(0, 2);
            CStream* alpha = ZDecompressStream(&compressed);
            // One alpha byte is needed for each decoded pixel. The product is taken in 64 bits so
            // that a large image cannot wrap it.
            const bool fits = alpha != nullptr && static_cast<int64_t>(alpha->GetCapacity()) >= int64_t{w} * h;
            if (fits)
                for (int64_t i = 0; i < int64_t{w} * h; ++i) decoded[4 * i + 3] = alpha->GetData()[i];
            delete alpha;
            if (!fits) {
                // The decoder's buffer belongs to no item yet, so each way out has to free it.
                MM_FREE(decoded);
                return false;
            }
        }
        item->width = w;
        item->height = h;
        pixels.assign(decoded, decoded + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        MM_FREE(decoded);
    } else if (kind == 5 || kind == 8 || kind == 6 || kind == 7 || kind == 9) {
        // Checked before the resize below, which takes its size from these two numbers.
        if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        pixels.resize(count * 4);
        if (kind == 5 || kind == 8) {
            // Kinds 5 and 8 hold one palette index per pixel, in rows padded to 4 bytes: a width
            // of 5 takes 8 bytes a row. The palette is d3, 4 bytes a colour.
            const size_t stride = Padded(static_cast<size_t>(width));
            const uint32_t colours = l3 / 4;
            if (l1 < stride * static_cast<size_t>(height)) return false;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const uint8_t index = d1[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
                    // An index past the palette would read beyond d3, so the bitmap is refused.
                    if (index >= colours) return false;
                    std::memcpy(&pixels[(static_cast<size_t>(y) * width + x) * 4], d3 + 4 * index, 4);
                }
        } else {
            // The length is divided instead of the count being multiplied. Spare bytes at the end
            // are allowed.
            if (l1 / 4 < count) return false;
            std::memcpy(pixels.data(), d1, count * 4);
        }
    } else {
        return true;
    }
    if (item->width <= 0 || item->height <= 0) return true;
    item->texture = Texture_CreateFromPixels(item->width, item->height, pixels.data(),
                                             item->width * item->height * 4, 6, 0);
    return true;
}

class Reader {
public:
    // entryCount is the number of frame entries the sprite has. With 0, an item that names an
    // entry fails the read.
    Reader(const uint8_t* data, size_t size, int32_t entryCount) : m_in(data, size), m_entries(entryCount) {}

    // Reads the whole block in stored order: tables, items, bounds, frames, masks. On failure out
    // may be partly filled, and the caller frees it. The masks are pointers into the data with
    // their lengths, so the data must outlive their use.
    bool Read(VectorData* out, int32_t* maskCount, int32_t* width, int32_t* height,
              std::vector<std::pair<const uint8_t*, uint32_t>>* masks) {
        // The top bit of the first word says that a version word follows; the other 31 bits are
        // the length of the tables. 0x80000010 followed by 8 means version 8 with 16 bytes of
        // tables, while 0x00000010 means version 4.
        const int32_t h = m_in.I32();
        uint32_t tables = static_cast<uint32_t>(h);
        out->version = 4;
        if (h < 0) {
            out->version = m_in.I32();
            tables = static_cast<uint32_t>(h) & 0x7fffffffu;
        }
        m_version = out->version;
        m_tableLength = tables;
        m_tables = m_in.Bytes(Padded(tables));
        // The smallest item is 8 bytes, its type and its id.
        const uint32_t itemCount = m_in.Count(8, "item count does not fit");
        // Sized once before reading, so references to items stay good while shapes look up earlier
        // bitmaps.
        out->items.resize(itemCount);
        for (uint32_t i = 0; i < itemCount && m_in.Ok(); ++i)
            if (!ReadItem(out, i)) return false;
        // This word is not used, but it must be read to keep the position right.
        m_in.U32();
        const uint32_t frames = m_in.Count(20, "frame count does not fit");
        out->left = m_in.F32() * kTwips;
        out->right = m_in.F32() * kTwips;
        out->top = m_in.F32() * kTwips;
        out->bottom = m_in.F32() * kTwips;
        const uint32_t n = m_in.Count(4, "mask count does not fit");
        *width = m_in.I32();
        *height = m_in.I32();
        *maskCount = static_cast<int32_t>(n);
        out->frames.resize(frames);
        for (VectorFrame& f : out->frames) {
            // An object takes 25 words: 4 single fields, 4 mul, 4 add, 4 bounds, 6 for the matrix
            // and 3 skipped.
            const uint32_t objects = m_in.Count(25 * 4, "display object count does not fit");
            for (float& b : f.bounds) b = m_in.F32() * kTwips;
            f.objects.resize(objects);
            for (DisplayObject& o : f.objects) {
                o.flag = m_in.I32();
                o.item = m_in.I32();
                o.depth = m_in.I32();
                o.clipDepth = m_in.I32();
                for (int32_t& v : o.mul) v = m_in.I32();
                for (int32_t& v : o.add) v = m_in.I32();
                for (float& b : o.bounds) b = m_in.F32() * kTwips;
                o.matrix.a = m_in.F32();
                o.matrix.c = m_in.F32();
                o.matrix.tx = m_in.F32();
                o.matrix.b = m_in.F32();
                o.matrix.d = m_in.F32();
                o.matrix.ty = m_in.F32();
                m_in.Skip(12);
                // DrawObject uses this index without a check of its own, so it has to be refused
                // here.
                if (m_in.Ok() && (o.item < 0 || static_cast<uint32_t>(o.item) >= itemCount))
                    return m_in.Fail("display object names no item");
                std::copy(std::begin(o.add), std::end(o.add), std::begin(o.fringeAdd));
                o.fringeAdd[0] = 0;
            }
        }
        for (uint32_t i = 0; i < n && m_in.Ok(); ++i) {
            // The length counts the run bytes without their padding. The padding is stepped over
            // but not handed on.
            const uint32_t length = m_in.Count(1, "mask length does not fit");
            const uint8_t* bytes = m_in.Bytes(Padded(length));
            masks->emplace_back(bytes, length);
        }
        return m_in.Ok();
    }
    const char* Why() const { return m_in.Why(); }

private:
    // Reads one item. Types other than 1 and 2 take only their type and id words from the data.
    bool ReadItem(VectorData* out, uint32_t index) {
        VectorItem& item = out->items[index];
        item.type = m_in.I32();
        item.id = m_in.I32();
        if (item.type == 1) {
            m_in.Skip(16);
            // 12 bytes are the three counts that an empty subshape still has.
            const uint32_t subshapes = m_in.Count(12, "subshape count does not fit");
            item.subshapes.resize(subshapes);
            for (Subshape& s : item.subshapes)
                if (!ReadSubshape(out, index, &s)) return false;
        } else if (item.type == 2 && m_version < 8) {
            const int32_t kind = m_in.I32(), w = m_in.I32(), h = m_in.I32();
            const uint32_t l1 = m_in.U32(), l2 = m_in.U32(), l3 = m_in.U32();
            // Summed in 64 bits, since three 32-bit lengths could wrap, and compared with what is
            // left before it is narrowed to size_t.
            const uint64_t total = uint64_t{l1} + l2 + l3;
            if (m_in.Ok() && total > m_in.Left()) return m_in.Fail("bitmap data do not fit");
            const uint8_t* all = m_in.Bytes(Padded(static_cast<size_t>(total)));
            if (!m_in.Ok()) return false;
            // The three blocks lie end to end, with padding only after the last. With l1 = 5 the
            // second block starts at byte 5.
            if (!DecodeBitmap(&item, kind, w, h, all, l1, all + l1, l2, all + l1 + l2, l3, m_tables, m_tableLength))
                return m_in.Fail("bitmap does not match its size");
        } else if (item.type == 2) {
            m_in.Skip(12);
            item.entry = m_in.I32();
            // Drawing passes this number to the sprite's GetFrameEntry, so one outside the list is
            // refused here.
            if (m_in.Ok() && (item.entry < 0 || item.entry >= m_entries))
                return m_in.Fail("bitmap names no frame entry");
        }
        return m_in.Ok();
    }

    // The minimum sizes in the counts are one word for a fill (its kind), one for a line colour
    // and 8 words for a mesh, which is the shortest mesh header.
    bool ReadSubshape(VectorData* out, uint32_t shape, Subshape* s) {
        const uint32_t fills = m_in.Count(4, "fill style count does not fit");
        const uint32_t lines = m_in.Count(4, "line style count does not fit");
        const uint32_t meshes = m_in.Count(32, "mesh count does not fit");
        s->fills.resize(fills);
        for (FillStyle& f : s->fills) {
            f.kind = m_in.I32();
            if (f.kind == FILL_SOLID) {
                f.colour = m_in.U32();
            } else if (f.kind == FILL_GRADIENT) {
                f.gradientType = m_in.I32();
                if (m_version >= 8) {
                    f.entry = m_in.I32();
                    // Only an entry past the end is an error. A negative one means that no entry
                    // is given, and the texture is generated below.
                    if (m_in.Ok() && f.entry >= m_entries) return m_in.Fail("gradient names no frame entry");
                }
                ReadMatrix(&f.matrix);
                m_in.Skip(12);
                const uint32_t records = m_in.Count(8, "gradient record count does not fit");
                for (uint32_t r = 0; r < records && m_in.Ok(); ++r) {
                    // Read into a variable first: the order in which function arguments are
                    // evaluated is not fixed, and ratio must be read before colour.
                    const int32_t ratio = m_in.I32();
                    f.records.emplace_back(ratio, m_in.U32());
                }
                if (m_in.Ok() && f.entry < 0) f.texture = GradientTexture(f);
            } else if (f.kind == FILL_BITMAP) {
                f.bitmapMode = m_in.I32();
                const int32_t id = m_in.I32();
                ReadMatrix(&f.matrix);
                m_in.Skip(12);
                // Bitmaps are matched by id, and only among the items before this shape. If none
                // matches, the read goes on and the fill draws nothing.
                for (uint32_t i = 0; i < shape; ++i)
                    if (out->items[i].id == id) {
                        f.bitmapItem = static_cast<int32_t>(i);
                        break;
                    }
            } else {
                // Only the kind word is read for an unknown fill. The style keeps its place in the
                // list, since meshes name styles by index.
                f.kind = FILL_NONE;
            }
        }
        s->lineColours.resize(lines);
        for (uint32_t& c : s->lineColours) c = m_in.U32();
        s->meshes.resize(meshes);
        for (Mesh& m : s->meshes)
            if (!ReadMesh(&m, fills, lines)) return false;
        return m_in.Ok();
    }

    // The stored order is row by row, a, c, tx, then b, d, ty. Reading a, b first would swap the
    // shear terms.
    void ReadMatrix(Affine* m) {
        m->a = m_in.F32();
        m->c = m_in.F32();
        m->tx = m_in.F32();
        m->b = m_in.F32();
        m->d = m_in.F32();
        m->ty = m_in.F32();
    }

    // count elements of `per` words each.
    void Words(std::vector<uint32_t>* out, uint32_t count, uint32_t per) {
        // Checked before the resize, so a bad count cannot ask for more memory than the data could
        // fill.
        if (!m_in.Ok() || uint64_t{count} * per > m_in.Left() / 4) {
            m_in.Fail("mesh array does not fit");
            return;
        }
        out->resize(static_cast<size_t>(count) * per);
        // Bytes cannot fail here after the check above. An empty array is left out because its
        // data() may be null, which memcpy does not allow.
        if (!out->empty()) std::memcpy(out->data(), m_in.Bytes(out->size() * 4), out->size() * 4);
    }
    // Here count means points, two floats each.
    void Floats(std::vector<float>* out, uint32_t count) {
        if (!m_in.Ok() || uint64_t{count} * 2 > m_in.Left() / 4) {
            m_in.Fail("mesh array does not fit");
            return;
        }
        out->resize(static_cast<size_t>(count) * 2);
        if (!out->empty()) std::memcpy(out->data(), m_in.Bytes(out->size() * 4), out->size() * 4);
    }
    // Checks the indexes once at load time, so the drawing code need not test them against the
    // mesh again.
    bool Indexes(const std::vector<uint32_t>& list, size_t limit, const char* why) {
        for (uint32_t v : list)
            if (v >= limit) return m_in.Fail(why);
        return true;
    }

    bool ReadMesh(Mesh* m, uint32_t fills, uint32_t lines) {
        uint32_t c[12] = {};
        // Version 5 adds the counts of fill fringe edges and normals, version 6 those of the line
        // fringe. Counts that are not stored stay 0, so older data get empty arrays and draw no
        // fringe.
        const int32_t words = m_version >= 6 ? 12 : m_version >= 5 ? 10 : 8;
        for (int32_t i = 0; i < words; ++i) c[i] = m_in.U32();
        // Starts at 3, because words 1 and 2 are style numbers in which a negative value means
        // none.
        for (int32_t i = 3; i < words; ++i)
            if ((c[i] & 0x80000000u) != 0) return m_in.Fail("mesh count has its top bit set");
        m->fillStyle = static_cast<int32_t>(c[1]);
        m->lineStyle = static_cast<int32_t>(c[2]);
        if (m->fillStyle >= 0 && static_cast<uint32_t>(m->fillStyle) >= fills) return m_in.Fail("mesh names no fill style");
        if (m->lineStyle >= 0 && static_cast<uint32_t>(m->lineStyle) >= lines) return m_in.Fail("mesh names no line style");
        // These pairs are read only to step over them; nothing keeps them.
        std::vector<uint32_t> edgePairs;
        // The arrays follow one another in the data in just this order, so the calls must not be
        // moved.
        Floats(&m->fillVerts, c[3]);
        Words(&edgePairs, c[4], 2);
        Words(&m->fillTris, c[5], 3);
        Floats(&m->lineVerts, c[6]);
        Words(&m->lineTris, c[7], 3);
        Words(&m->fillEdges, c[8], 2);
        Floats(&m->fillNormals, c[9]);
        Words(&m->lineEdges, c[10], 2);
        Floats(&m->lineNormals, c[11]);
        if (!m_in.Ok()) return false;
        const size_t fillVerts = c[3], lineVerts = c[6];
        // Fringe edges reach both a vertex and its fringe normal.
        return Indexes(m->fillTris, fillVerts, "fill triangle names no vertex") &&
               Indexes(m->lineTris, lineVerts, "line triangle names no vertex") &&
               Indexes(m->fillEdges, std::min<size_t>(fillVerts, c[9]), "fill fringe edge names no vertex") &&
               Indexes(m->lineEdges, std::min<size_t>(lineVerts, c[11]), "line fringe edge names no vertex");
    }

    Cursor m_in;
    int32_t m_entries;
    int32_t m_version = 4;
    const uint8_t* m_tables = nullptr;
    uint32_t m_tableLength = 0;
};

// Decodes run-length mask data into a zero-filled mask of width x height:
// each byte is a run of (low 7 bits + 1) pixels of value bit 7, filling rows
// left to right and continuing from row to row. False when a run passes the
// mask's end.
bool DecodeMask(const uint8_t* runs, uint32_t length, int32_t width, int32_t height, uint8_t* mask) {
    // The caller has already made sure that width and height are positive; the divisions by width
    // below rely on that.
    const int64_t total = int64_t{width} * height;
    // Each row starts on a byte of its own: a width of 10 takes 2 bytes.
    const int32_t rowBytes = (width + 7) / 8;
    int64_t at = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // 0x84 is a run of 5 set pixels, 0x04 a run of 5 clear ones.
        const int64_t run = (runs[i] & 0x7F) + 1;
        // Tested before anything is written for the run. A run may end exactly at the mask's end,
        // and runs that stop short leave the rest clear.
        if (at + run > total) return false;
        if ((runs[i] & 0x80) != 0)
            for (int64_t p = at; p < at + run; ++p) {
                const int64_t y = p / width, x = p % width;
                // The leftmost pixel is the top bit: x = 9 sets 0x40 in the second byte of the
                // row.
                mask[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        at += run;
    }
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------
// Masks and the sprite

bool Sprite_LoadVector(CSprite* sprite, const uint8_t* data, size_t size, int32_t xOrigin, int32_t yOrigin,
                       const char** why) {
    // Reads into a new VectorData and changes the sprite only after all checks have passed, so a
    // failed load leaves the sprite as it was. Null data fails without a reason being set.
    if (data == nullptr) return false;
    auto* vector = new VectorData();
    int32_t maskCount = 0, width = 0, height = 0;
    std::vector<std::pair<const uint8_t*, uint32_t>> masks;
    Reader reader(data, size, sprite->m_ppEntries != nullptr ? sprite->m_entryCount : 0);
    // Stores the reason when the caller wants one, and frees what was read, including textures
    // already made.
    const auto fail = [&](const char* what) {
        if (why != nullptr) *why = what;
        VectorData_Free(vector);
        return false;
    };
    bool read = false;
    try {
        read = reader.Read(vector, &maskCount, &width, &height, &masks);
    } catch (...) {
        VectorData_Free(vector);  // a bitmap that raised as it decoded
        throw;
    }
    if (!read) return fail(reader.Why());
    // The mask size matters only when there are masks; without them the sprite's size comes from
    // the bounds.
    if (maskCount > 0 && (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide))
        return fail("mask size out of range");
    // The masks are decoded before anything of the sprite changes.
    const bool runtime = !sprite->m_fromGameData;
    // A sprite made at run time gets precise collisions when the data bring masks, otherwise its
    // box. One from the game data keeps the kind it has.
    const int32_t kind = runtime ? (maskCount > 0 ? SPRITE_COLLISION_PRECISE : SPRITE_COLLISION_BOX)
                                 : sprite->m_collisionKind;
    std::vector<uint8_t*> decoded;
    // For the other collision kinds the runs are not decoded at all.
    if (maskCount > 0 && kind == SPRITE_COLLISION_PRECISE) {
        const size_t bytes = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
        for (const auto& [runs, length] : masks) {
            auto* mask = static_cast<uint8_t*>(MM_CALLOC(bytes));
            // Stored before it is decoded, so the failure path below frees this mask together with
            // the earlier ones.
            decoded.push_back(mask);
            if (!DecodeMask(runs, length, width, height, mask)) {
                for (uint8_t* m : decoded) MM_FREE(m);
                return fail("mask runs pass the mask's end");
            }
        }
    }
    // From here on the load succeeds: the old data go and the sprite owns the new ones.
    VectorData_Free(sprite->m_pVector);
    sprite->m_pVector = vector;
    if (maskCount > 0) {
        sprite->m_width = width;
        sprite->m_height = height;
    } else {
        // The right and bottom edges, truncated, serve as the size: 63.9 gives 63.
        sprite->m_width = static_cast<int32_t>(vector->right);
        sprite->m_height = static_cast<int32_t>(vector->bottom);
    }
    if (runtime) {
        sprite->m_collisionKind = kind;
        sprite->m_bboxMode = 0;
        sprite->m_preload = true;
    }
    if (maskCount > 0) {
        // The old masks go even when no new ones were decoded, since they would not fit the new
        // size.
        sprite->FreeMasks();
        if (!decoded.empty()) {
            sprite->m_pMasks = static_cast<SpriteMask*>(MM_CALLOC(sizeof(SpriteMask) * decoded.size()));
            for (size_t i = 0; i < decoded.size(); ++i) {
                // The buffers pass to the sprite here, which is why m_masksOwned is set below.
                sprite->m_pMasks[i].m_bytes = decoded[i];
                sprite->m_pMasks[i].m_length = static_cast<int32_t>((width + 7) / 8 * height);
            }
            sprite->m_maskCount = static_cast<int32_t>(decoded.size());
            sprite->m_masksOwned = true;
            // A single mask serves all frames.
            sprite->m_perFrameMasks = decoded.size() > 1;
        }
    }
    // Game data with another collision kind keep their own box and origin, and the two origin
    // arguments are then ignored.
    if (!sprite->m_fromGameData || sprite->m_collisionKind == SPRITE_COLLISION_PRECISE) {
        sprite->m_bboxLeft = vector->left;
        sprite->m_bboxTop = vector->top;
        sprite->m_bboxRight = vector->right;
        sprite->m_bboxBottom = vector->bottom;
        sprite->m_xOrigin = xOrigin;
        sprite->m_yOrigin = yOrigin;
    }
    // This may be 0; DrawSWF then draws nothing.
    sprite->m_numb = static_cast<int32_t>(vector->frames.size());
    sprite->m_transparent = true;
    // The largest distance from the origin to a corner of the box, truncated.
    float radius = 0.0f;
    // Uses the box and origin just settled, so it has to come after them. A box from (0, 0) to
    // (30, 40) with its origin at (0, 0) gives a radius of 50.
    for (float x : {sprite->m_bboxLeft, sprite->m_bboxRight})
        for (float y : {sprite->m_bboxTop, sprite->m_bboxBottom}) {
            const float dx = x - static_cast<float>(sprite->m_xOrigin), dy = y - static_cast<float>(sprite->m_yOrigin);
            radius = std::max(radius, std::sqrt(dx * dx + dy * dy));
        }
    sprite->m_cullRadius = static_cast<int32_t>(radius);
    return true;
}

// Drops the reason for a failure, and unlike LoadSWFFile does not set the sprite's type.
bool CSprite::LoadSWF(const uint8_t* data, size_t size, int32_t xOrigin, int32_t yOrigin) {
    return Sprite_LoadVector(this, data, size, xOrigin, yOrigin);
}

bool CSprite::LoadSWFFile(const char* file, int32_t xOrigin, int32_t yOrigin) {
    uint32_t size = 0;
    void* data = nullptr;
    // The save area is asked first, so a file there takes the place of a bundle file of the same
    // name.
    if (LoadSave_SaveFileExists(file))
        data = LoadSave_ReadSaveFile(file, &size);
    else if (LoadSave_BundleFileExists(file))
        data = LoadSave_ReadBundleFile(file, &size);
    if (data == nullptr) return false;
    // Freed however the load ends: a bitmap that does not decode may raise.
    struct Hold {
        void* data;
        ~Hold() { MM_FREE(data); }
    } hold{data};
    const bool ok = Sprite_LoadVector(this, static_cast<const uint8_t*>(data), size, xOrigin, yOrigin);
    // The type changes only after a successful load, so a failure leaves the sprite's type as it
    // was.
    if (ok) m_type = SPRITE_TYPE_VECTOR;
    return ok;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {
// Transformed positions, shared by all vector drawing (not reentrant).
std::vector<float> s_positions, s_fringe;

// Clamps each channel to a byte and puts channel 0 lowest: {255, 0, 0, 300} becomes 0xFF0000FF.
uint32_t Pack(const int32_t c[4]) {
    uint32_t out = 0;
    for (int32_t i = 0; i < 4; ++i) out |= static_cast<uint32_t>(std::clamp(c[i], 0, 255)) << (8 * i);
    return out;
}

// What stays the same for all objects of one draw call. The colours are red first, 0 to 255;
// fringeDraw differs from draw only in its alpha of 0.
struct DrawContext {
    const CSprite* sprite;
    const VectorData* data;
    int32_t draw[4];        // D
    int32_t fringeDraw[4];  // D'
    Affine transform;       // T
};

// One object's colours for a fill (solid: its colour; textured: the texture's).
void FillColours(const DisplayObject& o, const DrawContext& ctx, const uint32_t* solid, uint32_t* inner,
                 uint32_t* fringe) {
    int32_t in[4], out[4];
    for (int32_t c = 0; c < 4; ++c) {
        if (solid != nullptr) {
            const int32_t f = static_cast<int32_t>((*solid >> (8 * c)) & 0xFF);
            // Fill colour times draw colour, then the object's factor, then its offset. For 255,
            // 255, 256 and 0 this gives 65025 >> 8 = 254, so a full channel comes out one lower.
            in[c] = o.add[c] + (((f * ctx.draw[c]) >> 8) * o.mul[c] >> 8);
            out[c] = o.fringeAdd[c] + (((f * ctx.fringeDraw[c]) >> 8) * o.mul[c] >> 8);
        } else {
            // No fill colour here, as the texture brings it: 255 * 256 / 256 stays 255. A sum
            // outside a byte is clamped in Pack.
            in[c] = o.add[c] + ctx.draw[c] * o.mul[c] / 256;
            out[c] = o.fringeAdd[c] + ctx.fringeDraw[c] * o.mul[c] / 256;
        }
    }
    *inner = Pack(in);
    *fringe = Pack(out);
}

// The texture and texture coordinates of a fill at an untransformed point.
struct FillTexture {
    GPUTexture* texture = nullptr;
    int32_t kind = 0;  // 0 none, 1 own texture (u = gx or p'x / width), 2 page entry
    const TPE* entry = nullptr;
    float texelW = 0, texelH = 0;
    float width = 1, height = 1;
    Affine matrix;
    bool gradient = false;
    bool clamp = true;
    bool fixed = false;  // one texel for every vertex (solids under a user shader)
    float fixedU = 0, fixedV = 0;

    // Takes the point before the object's transform, so the picture moves and turns with the
    // shape.
    void UV(float x, float y, float* u, float* v) const {
        if (fixed) {
            *u = fixedU;
            *v = fixedV;
            return;
        }
        float px, py;
        matrix.Apply(x, y, &px, &py);
        if (gradient) {
            // Gradient space runs from -16384 to 16384: 0 gives 0.5 and 16384 gives 1. On a page,
            // 1 falls on the entry's last column or row, hence width - 1 and height - 1, and not
            // on its neighbour.
            const float gu = px / 32768.0f + 0.5f, gv = py / 32768.0f + 0.5f;
            if (entry == nullptr) {
                *u = gu;
                *v = gv;
            } else {
                *u = (entry->x + gu * static_cast<float>(entry->width - 1)) * texelW;
                *v = (entry->y + gv * static_cast<float>(entry->height - 1)) * texelH;
            }
        } else if (entry != nullptr) {
            // The entry may be stored at another size than its frame. With width 50 for a
            // frameWidth of 100, px = 100 lands 50 texels into the entry. A frame size of 0 means
            // no scaling.
            const float kx = entry->frameWidth != 0 ? static_cast<float>(entry->width) / entry->frameWidth : 1.0f;
            const float ky = entry->frameHeight != 0 ? static_cast<float>(entry->height) / entry->frameHeight : 1.0f;
            *u = (entry->x + px * kx) * texelW;
            *v = (entry->y + py * ky) * texelH;
        } else {
            *u = px / width;
            *v = py / height;
        }
    }
};

GPUTexture* PageTexture(int32_t id, float* texelW, float* texelH) {
    // Null means the page has no texture to draw with at the moment; the texel sizes are then not
    // written.
    TexturePage* page = Texture_Get(id, false, false, false, true);
    if (page == nullptr || page->texture == nullptr) return nullptr;
    *texelW = page->texelWidth;
    *texelH = page->texelHeight;
    return page->texture;
}

// False when the fill draws nothing (its bitmap or page is missing).
bool TextureOf(const FillStyle& f, const DrawContext& ctx, FillTexture* t) {
    // Fills in t from the style. The page's texel sizes are needed only for frame entries, while
    // an own bitmap is divided by its width and height.
    t->matrix = f.matrix;
    if (f.kind == FILL_GRADIENT) {
        t->gradient = true;
        if (f.entry >= 0) {
            t->entry = ctx.sprite->GetFrameEntry(f.entry);
            if (t->entry == nullptr) return false;
            t->texture = PageTexture(t->entry->texture, &t->texelW, &t->texelH);
        } else {
            t->texture = PageTexture(f.texture, &t->texelW, &t->texelH);
        }
        return t->texture != nullptr;
    }
    if (f.bitmapItem < 0) return false;
    const VectorItem& item = ctx.data->items[static_cast<size_t>(f.bitmapItem)];
    if (item.type != 2) return false;
    // Modes 0 and 2 repeat the bitmap, the others clamp it at its edges.
    t->clamp = (f.bitmapMode & ~2) != 0;
    if (item.entry >= 0) {
        t->entry = ctx.sprite->GetFrameEntry(item.entry);
        if (t->entry == nullptr) return false;
        t->texture = PageTexture(t->entry->texture, &t->texelW, &t->texelH);
    } else {
        t->texture = PageTexture(item.texture, &t->texelW, &t->texelH);
        // At least 1, because UV divides by these.
        t->width = static_cast<float>(std::max(item.width, 1));
        t->height = static_cast<float>(std::max(item.height, 1));
    }
    return t->texture != nullptr;
}

void SetAddress(bool clamp) {
    const uint32_t mode = clamp ? 1u : 0u;
    if (g_RenderStates.GetSamplerState(0, SS_ADDRESSU) == mode && g_RenderStates.GetSamplerState(0, SS_ADDRESSV) == mode)
        return;
    // Vertices already in the batch were meant for the old mode and must be drawn before it
    // changes. The early return above saves this flush when nothing changes.
    VertexBatch_Flush();
    g_RenderStates.SetSamplerState(0, SS_ADDRESSU, mode);
    g_RenderStates.SetSamplerState(0, SS_ADDRESSV, mode);
}

// Draws one part of a mesh (its fill or its line): fringe edges first, then
// the triangles, in chunks that fit one reservation.
void DrawPart(const std::vector<float>& verts, const std::vector<uint32_t>& tris, const std::vector<float>& normals,
              const std::vector<uint32_t>& edges, const Affine& m, bool fringes, float width, uint32_t inner,
              uint32_t outer, const FillTexture* texture) {
    const size_t count = verts.size() / 2;
    // Only this many points are transformed; the loops below test indexes against it before they
    // use s_positions.
    const size_t transformed = std::min<size_t>(count, kMaxScratch);
    s_positions.resize(transformed * 2);
    for (size_t i = 0; i < transformed; ++i) m.Apply(verts[2 * i], verts[2 * i + 1], &s_positions[2 * i], &s_positions[2 * i + 1]);
    const bool useFringes = fringes && !edges.empty();
    if (useFringes) {
        const size_t n = std::min<size_t>(normals.size() / 2, transformed);
        s_fringe.resize(n * 2);
        for (size_t i = 0; i < n; ++i) {
            // The normal goes through the matrix without tx and ty, since it is an offset added to
            // a point that is already transformed.
            const float nx = normals[2 * i] * width, ny = normals[2 * i + 1] * width;
            s_fringe[2 * i] = s_positions[2 * i] + m.a * nx + m.c * ny;
            s_fringe[2 * i + 1] = s_positions[2 * i + 1] + m.b * nx + m.d * ny;
        }
    }
    const int32_t layout = texture != nullptr ? kLayoutTextured : kLayoutColour;
    GPUTexture* gpu = texture != nullptr ? texture->texture : nullptr;
    // Writes one vertex and moves on by its size, which must agree with the layout. A fringe
    // vertex takes the texture coordinates of the vertex it belongs to.
    const auto put = [&](uint8_t*& at, size_t index, bool fringe, uint32_t colour) {
        const float* p = fringe ? &s_fringe[2 * index] : &s_positions[2 * index];
        if (texture != nullptr) {
            auto* v = reinterpret_cast<Vertex24*>(at);
            v->x = p[0];
            v->y = p[1];
            v->z = GR_Depth;
            v->colour = colour;
            texture->UV(verts[2 * index], verts[2 * index + 1], &v->u, &v->v);
            at += sizeof(Vertex24);
        } else {
            auto* v = reinterpret_cast<Vertex16*>(at);
            v->x = p[0];
            v->y = p[1];
            v->z = GR_Depth;
            v->colour = colour;
            at += sizeof(Vertex16);
        }
    };
    const size_t maxVerts = static_cast<size_t>(VertexBatch_MaxVerts());
    if (useFringes) {
        // Six vertices make an edge's two triangles. A chunk holds whole edges, so no edge is
        // split between two reservations.
        const size_t edgeCount = edges.size() / 2, perChunk = maxVerts / 6;
        for (size_t first = 0; first < edgeCount; first += perChunk) {
            const size_t n = std::min(perChunk, edgeCount - first);
            auto* at = static_cast<uint8_t*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, gpu, layout, static_cast<int32_t>(n * 6)));
            for (size_t e = first; e < first + n; ++e) {
                const size_t a = edges[2 * e], b = edges[2 * e + 1];
                // All n * 6 reserved vertices have to be written, so an edge that cannot be drawn
                // still fills its six places.
                if (a >= transformed || b >= transformed) {
                    for (int k = 0; k < 6; ++k) put(at, 0, false, 0);  // beyond the scratch: degenerate
                    continue;
                }
                // The two triangles are a, b, a' and a', b, b', where the marked points lie out
                // along the normals. The colour runs from inner at the shape's edge to outer at
                // the fringe's.
                put(at, a, false, inner);
                put(at, b, false, inner);
                put(at, a, true, outer);
                put(at, a, true, outer);
                put(at, b, false, inner);
                put(at, b, true, outer);
            }
        }
    }
    // Drawn after the fringe, in chunks of whole triangles. An index beyond the transformed points
    // is replaced by point 0.
    const size_t triCount = tris.size() / 3, perChunk = maxVerts / 3;
    for (size_t first = 0; first < triCount; first += perChunk) {
        const size_t n = std::min(perChunk, triCount - first);
        auto* at = static_cast<uint8_t*>(VertexBatch_Alloc(PRIM_TRIANGLELIST, gpu, layout, static_cast<int32_t>(n * 3)));
        for (size_t t = first * 3; t < (first + n) * 3; ++t) put(at, tris[t] < transformed ? tris[t] : 0, false, inner);
    }
}

// The fringe width for an object's matrix: the level over half the larger
// on-screen length of its unit vectors.
float FringeWidth(const Affine& m) {
    Matrix world, view, projection;
    GR_GetMatrix(MATRIX_WORLD, &world);
    GR_GetMatrix(MATRIX_VIEW, &view);
    GR_GetMatrix(MATRIX_PROJECTION, &projection);
    int32_t vx, vy, vw, vh;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    const auto screen = [&](float x, float y) {
        // The vector through world, view and projection (row vectors), in pixels.
        float p[2] = {x, y};
        for (const Matrix* mat : {&world, &view, &projection}) {
            // Only the upper left 2 x 2 part is used: this is a direction, so translations must
            // not count.
            const float nx = p[0] * mat->m[0] + p[1] * mat->m[4];
            const float ny = p[0] * mat->m[1] + p[1] * mat->m[5];
            p[0] = nx;
            p[1] = ny;
        }
        // Projected x and y span 2 units across the viewport, hence the half.
        const float sx = p[0] * static_cast<float>(vw) * 0.5f, sy = p[1] * static_cast<float>(vh) * 0.5f;
        return std::sqrt(sx * sx + sy * sy);
    };
    const float length = std::max(screen(m.a, m.b), screen(m.c, m.d));
    // The width is in the shape's own units, as DrawPart sends it through the matrix again. At
    // level 1 a unit of 0.05 pixels gives 1 / 0.025 = 40 units. A length of 0 would divide by
    // zero, so the level itself is used.
    return length == 0.0f ? g_DisplaySettings.vectorAntialiasLevel : g_DisplaySettings.vectorAntialiasLevel / (0.5f * length);
}

void DrawObject(const DisplayObject& o, const DrawContext& ctx, bool fringes) {
    // Every object needs the page of the sprite's first frame entry; while it
    // cannot be had the object is not drawn. Under a user shader solids and
    // lines are drawn textured with that page's texel at the entry's top-left.
    // Data without frame entries (formats before 8) draws its solids untextured.
    FillTexture base;
    base.fixed = true;
    if (ctx.sprite->m_ppEntries != nullptr) {
        const TPE* first = ctx.sprite->GetFrameEntry(0);
        if (first == nullptr) return;
        base.texture = PageTexture(first->texture, &base.texelW, &base.texelH);
        if (base.texture == nullptr) return;
        base.fixedU = static_cast<float>(first->x) * base.texelW;
        base.fixedV = static_cast<float>(first->y) * base.texelH;
    }
    // Null means solids and lines are drawn with plain coloured vertices.
    const FillTexture* solidTexture = base.texture != nullptr && Shader_GetPending() != nullptr ? &base : nullptr;
    if (o.flag == 0) return;
    const VectorItem& item = ctx.data->items[static_cast<size_t>(o.item)];
    // Bitmaps are not drawn as objects of their own; they show only through the fills of shapes.
    if (item.type != 1) return;
    // The object's own matrix comes first, then the transform of the whole draw call.
    const Affine m = o.matrix.Then(ctx.transform);
    const float width = fringes ? FringeWidth(m) : 0.0f;
    for (const Subshape& s : item.subshapes) {
        for (const Mesh& mesh : s.meshes) {
            if (mesh.fillStyle >= 0 && !mesh.fillTris.empty()) {
                // A fill beyond the scratch buffers leaves the whole mesh, its
                // line part too, undrawn.
                if (mesh.fillVerts.size() / 2 > kMaxScratch) {
                    Console_Output("SWF subshape has too many verts!!");
                    continue;
                }
                if (fringes && mesh.fillNormals.size() / 2 > kMaxScratch) {
                    Console_Output("SWF subshape has too many aa verts!!");
                    continue;
                }
                // The style number was checked against the list when the mesh was read, so it
                // needs no test here; the same holds for the line colour below.
                const FillStyle& f = s.fills[static_cast<size_t>(mesh.fillStyle)];
                if (f.kind == FILL_SOLID) {
                    uint32_t inner, outer;
                    FillColours(o, ctx, &f.colour, &inner, &outer);
                    DrawPart(mesh.fillVerts, mesh.fillTris, mesh.fillNormals, mesh.fillEdges, m, fringes, width, inner,
                             outer, solidTexture);
                } else if (f.kind == FILL_GRADIENT || f.kind == FILL_BITMAP) {
                    FillTexture t;
                    // With its picture missing only the fill is left out; the line part below is
                    // still drawn.
                    if (TextureOf(f, ctx, &t)) {
                        uint32_t inner, outer;
                        FillColours(o, ctx, nullptr, &inner, &outer);
                        // A gradient is clamped whatever its mode, so points outside its range
                        // take the edge colour.
                        SetAddress(t.gradient || t.clamp);
                        DrawPart(mesh.fillVerts, mesh.fillTris, mesh.fillNormals, mesh.fillEdges, m, fringes, width,
                                 inner, outer, &t);
                    }
                }
            }
            // Comes after the fill, so the line lies on top. Its colour goes through the same
            // steps as a solid fill's.
            if (mesh.lineStyle >= 0 && !mesh.lineTris.empty()) {
                uint32_t inner, outer;
                FillColours(o, ctx, &s.lineColours[static_cast<size_t>(mesh.lineStyle)], &inner, &outer);
                DrawPart(mesh.lineVerts, mesh.lineTris, mesh.lineNormals, mesh.lineEdges, m, fringes, width, inner,
                         outer, solidTexture);
            }
        }
    }
}

void SetState(int32_t id, uint32_t value) {
    // An unchanged state costs nothing, which keeps objects in one batch. A change has to flush
    // first, since the vertices waiting belong to the old state.
    if (g_RenderStates.GetRenderState(id) == value) return;
    VertexBatch_Flush();
    g_RenderStates.SetRenderState(id, value);
}
}  // namespace

void CSprite::DrawSWF(int32_t frame, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xscale,
                      float yscale, float angle, float alpha) {
    const VectorData* data = m_pVector;
    if (data == nullptr || data->frames.empty()) return;
    const auto frames = static_cast<int32_t>(data->frames.size());
    // Wraps the frame number in both directions: with 5 frames, 7 becomes 2 and -1 becomes 4.
    frame %= frames;
    if (frame < 0) frame += frames;
    const VectorFrame& f = data->frames[static_cast<size_t>(frame)];

    const uint32_t savedU = g_RenderStates.GetSamplerState(0, SS_ADDRESSU);
    const uint32_t savedV = g_RenderStates.GetSamplerState(0, SS_ADDRESSV);
    // The order matters: contentState takes the colour and depth write states from places 4 and 5
    // of the saved values.
    const int32_t savedIds[] = {RS_STENCILREF, RS_STENCILENABLE, RS_STENCILFUNC, RS_STENCILPASS, RS_COLORWRITEENABLE,
                                RS_ZWRITEENABLE};
    uint32_t saved[6];
    for (int32_t i = 0; i < 6; ++i) saved[i] = g_RenderStates.GetRenderState(savedIds[i]);

    DrawContext ctx;
    ctx.sprite = this;
    ctx.data = data;
    // Truncated, not rounded: an alpha of 0.5 gives 127. Values outside 0 to 1 end at 0 or 255.
    const float a = std::trunc(alpha * 255.0f);
    const int32_t alphaByte = a <= 0.0f ? 0 : a >= 255.0f ? 255 : static_cast<int32_t>(a);
    const int32_t rgb[3] = {static_cast<int32_t>(colour & 0xFF), static_cast<int32_t>((colour >> 8) & 0xFF),
                            static_cast<int32_t>((colour >> 16) & 0xFF)};
    for (int32_t c = 0; c < 3; ++c) ctx.draw[c] = ctx.fringeDraw[c] = rgb[c];
    ctx.draw[3] = alphaByte;
    // The fringe's draw alpha is 0, so the shape's edge can fade out across it.
    ctx.fringeDraw[3] = 0;
    // Translate by the origin (in twips), scale to pixels, rotate, move.
    Affine t;
    // The origin is given in pixels and the shapes in twentieths of one: an origin of 16 moves
    // them by -320. It comes before the scale and rotation, so both turn around the origin.
    t.tx = -20.0f * xOrigin;
    t.ty = -20.0f * yOrigin;
    Affine scale;
    scale.a = kTwips * xscale;
    scale.d = kTwips * yscale;
    // The renderer's rotation about z, for row vectors.
    Matrix turn;
    Matrix_BuildRotationZ(&turn, angle);
    Affine rotate;
    // With row vectors x' = x * m[0] + y * m[4], so c comes from m[4] and b from m[1].
    rotate.a = turn.m[0];
    rotate.c = turn.m[4];
    rotate.b = turn.m[1];
    rotate.d = turn.m[5];
    Affine move;
    move.tx = x;
    move.ty = y;
    ctx.transform = t.Then(scale).Then(rotate).Then(move);

    // State for objects under clips. Each clip has added 1 to the stencil inside its shape, so
    // only pixels inside all active clips equal their number. KEEP leaves these counts alone while
    // content is drawn.
    const auto contentState = [&](size_t active) {
        SetState(RS_STENCILREF, static_cast<uint32_t>(active));
        SetState(RS_STENCILFUNC, CMP_EQUAL);
        SetState(RS_STENCILPASS, STENCILOP_KEEP);
        SetState(RS_COLORWRITEENABLE, saved[4]);
        SetState(RS_ZWRITEENABLE, saved[5]);
    };
    // Takes a clip back by drawing its shape again with DECR and with colour and depth writes off.
    // It is drawn without fringes, as when it was set, so the same pixels are counted down.
    const auto unwind = [&](const DisplayObject& clip) {
        SetState(RS_STENCILFUNC, CMP_ALWAYS);
        SetState(RS_STENCILPASS, STENCILOP_DECR);
        SetState(RS_COLORWRITEENABLE, 0);
        SetState(RS_ZWRITEENABLE, 0);
        DrawObject(clip, ctx, false);
    };
    std::vector<const DisplayObject*> clips;
    for (const DisplayObject& o : f.objects) {
        bool popped = false;
        // A clip ends at the first object deeper than its clipDepth: with 5, an object at depth 5
        // is still clipped and one at 6 is not. Any clip in the list may end, not just the newest,
        // and going backwards keeps the erase from skipping one.
        for (size_t i = clips.size(); i-- > 0;) {
            if (clips[i]->clipDepth >= o.depth) continue;
            unwind(*clips[i]);
            clips.erase(clips.begin() + static_cast<std::ptrdiff_t>(i));
            popped = true;
        }
        // Colour and depth writes come back even when no clip is left.
        if (popped) contentState(clips.size());
        const bool isClip = o.clipDepth > 0;
        if (isClip) {
            // Added before the clip is drawn, so that contentState below already counts it. The
            // shape is drawn with CMP_ALWAYS and INCR, which marks it in the stencil alone.
            clips.push_back(&o);
            SetState(RS_STENCILENABLE, 1);
            SetState(RS_STENCILFUNC, CMP_ALWAYS);
            SetState(RS_STENCILPASS, STENCILOP_INCR);
            SetState(RS_COLORWRITEENABLE, 0);
            SetState(RS_ZWRITEENABLE, 0);
        }
        if (clips.empty()) SetState(RS_STENCILENABLE, 0);
        // A clip gets no fringes, since these would widen the marked area beyond its triangles.
        DrawObject(o, ctx, !isClip && g_DisplaySettings.vectorAntialias);
        if (isClip) contentState(clips.size());
    }
    // Clips still open at the end of the frame are taken back too, so the stencil is not left with
    // their counts for whatever is drawn next.
    while (!clips.empty()) {
        unwind(*clips.back());
        clips.pop_back();
    }
    // The restoring calls below go straight to the render states without a flush, so the waiting
    // vertices must be drawn first under the states they were made for.
    VertexBatch_Flush();
    for (int32_t i = 0; i < 6; ++i) g_RenderStates.SetRenderState(savedIds[i], saved[i]);
    g_RenderStates.SetSamplerState(0, SS_ADDRESSU, savedU);
    g_RenderStates.SetSamplerState(0, SS_ADDRESSV, savedV);
}
