// Writes vector sprite data in the layout the runtime's vector reader takes.
#include "Pack_Vector.h"

#include <cstring>

namespace Pack {

namespace {
// Serialises vector shapes into one growing byte buffer, which the writers below share by
// reference. WriteVectorData emits a header, the items, the timeline frames and the masks in that
// order, and hands meshes and fills to WriteMesh and WriteFill. Lists are preceded by their
// counts, and the version decides which fields exist, so a change in field order or in a version
// test changes the format for its reader. VectorBlock puts a version word before the same data,
// and SquareMesh builds a simple mesh as input.
class Out {
public:
    std::vector<uint8_t> bytes;
    // Numbers are copied as they lie in memory, so the output has the byte order of the machine
    // that runs the packer.
    void U32(uint32_t v) { Put(&v, 4); }
    void I32(int32_t v) { Put(&v, 4); }
    void F32(float v) { Put(&v, 4); }
    void Put(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    // Rounds the buffer's length up to a multiple of four with zero bytes: 5 becomes 8, and 8
    // stays 8.
    void Pad() { bytes.resize((bytes.size() + 3) & ~size_t{3}, 0); }
    void Matrix(const VectorMatrix& m) {
        for (float v : m) F32(v);
    }
};

// Counts are in elements, not numbers: 8 floats in fillVerts are 4 vertices, and 6 indices in
// fillTris are 2 triangles. A fillVertCount of 0 or more replaces just the written count; the
// array itself still goes out whole.
void WriteMesh(Out& o, const VectorMesh& m, int32_t version) {
    const uint32_t fillVerts = m.fillVertCount >= 0 ? static_cast<uint32_t>(m.fillVertCount)
                                                    : static_cast<uint32_t>(m.fillVerts.size() / 2);
    o.U32(0);
    o.I32(m.fillStyle);
    o.I32(m.lineStyle);
    o.U32(fillVerts);
    o.U32(static_cast<uint32_t>(m.edgePairs.size() / 2));
    o.U32(static_cast<uint32_t>(m.fillTris.size() / 3));
    o.U32(static_cast<uint32_t>(m.lineVerts.size() / 2));
    o.U32(static_cast<uint32_t>(m.lineTris.size() / 3));
    if (version >= 5) {
        o.U32(static_cast<uint32_t>(m.fillEdges.size() / 2));
        o.U32(static_cast<uint32_t>(m.fillNormals.size() / 2));
    }
    if (version >= 6) {
        o.U32(static_cast<uint32_t>(m.lineEdges.size() / 2));
        o.U32(static_cast<uint32_t>(m.lineNormals.size() / 2));
    }
    for (float v : m.fillVerts) o.F32(v);
    for (uint32_t v : m.edgePairs) o.U32(v);
    for (uint32_t v : m.fillTris) o.U32(v);
    for (float v : m.lineVerts) o.F32(v);
    for (uint32_t v : m.lineTris) o.U32(v);
    // These version tests must match the ones around the counts above, or the counts would
    // describe arrays that are not there.
    if (version >= 5) {
        for (uint32_t v : m.fillEdges) o.U32(v);
        for (float v : m.fillNormals) o.F32(v);
    }
    if (version >= 6) {
        for (uint32_t v : m.lineEdges) o.U32(v);
        for (float v : m.lineNormals) o.F32(v);
    }
}

// A kind other than 1, 2 or 3 is written as its kind word alone.
void WriteFill(Out& o, const VectorFill& f, int32_t version) {
    o.I32(f.kind);
    if (f.kind == 1) {
        o.U32(f.colour);
    } else if (f.kind == 2) {
        o.I32(f.gradientType);
        if (version >= 8) o.I32(f.entry);
        o.Matrix(f.matrix);
        for (int i = 0; i < 3; ++i) o.U32(0);
        o.U32(static_cast<uint32_t>(f.records.size()));
        for (const auto& [ratio, colour] : f.records) {
            o.I32(ratio);
            o.U32(colour);
        }
    } else if (f.kind == 3) {
        o.I32(f.bitmapMode);
        o.I32(f.bitmapId);
        o.Matrix(f.matrix);
        for (int i = 0; i < 3; ++i) o.U32(0);
    }
}
}  // namespace

std::vector<uint8_t> WriteVectorData(const VectorShapes& s) {
    Out o;
    const auto tables = static_cast<uint32_t>(s.jpegTables.size());
    // Version 4 starts with the bare table length. Other versions set the top bit to show that a
    // version word follows: 10 table bytes in version 6 give 0x8000000A, then 6.
    if (s.version == 4) {
        o.U32(tables);
    } else {
        o.U32(tables | 0x80000000u);
        o.I32(s.version);
    }
    o.Put(s.jpegTables.data(), s.jpegTables.size());
    o.Pad();
    o.U32(static_cast<uint32_t>(s.items.size()));
    for (const VectorItem& item : s.items) {
        o.I32(item.type);
        o.I32(item.id);
        if (item.type == 1) {
            for (int i = 0; i < 4; ++i) o.U32(0);
            o.U32(static_cast<uint32_t>(item.subshapes.size()));
            for (const VectorSubshape& sub : item.subshapes) {
                // The three counts come together before the first fill, so a reader knows the
                // sizes of all the lists in advance.
                o.U32(static_cast<uint32_t>(sub.fills.size()));
                o.U32(static_cast<uint32_t>(sub.lineColours.size()));
                o.U32(static_cast<uint32_t>(sub.meshes.size()));
                for (const VectorFill& f : sub.fills) WriteFill(o, f, s.version);
                for (uint32_t c : sub.lineColours) o.U32(c);
                for (const VectorMesh& m : sub.meshes) WriteMesh(o, m, s.version);
            }
        } else if (item.type == 2 && s.version < 8) {
            for (int32_t v : {item.kind, item.width, item.height}) o.I32(v);
            // The three lengths come first, then the three blocks end to end, with padding just
            // once after the last.
            for (const auto* d : {&item.data1, &item.data2, &item.data3}) o.U32(static_cast<uint32_t>(d->size()));
            for (const auto* d : {&item.data1, &item.data2, &item.data3}) o.Put(d->data(), d->size());
            o.Pad();
        } else if (item.type == 2) {
            for (int i = 0; i < 3; ++i) o.U32(0);
            o.I32(item.entry);
        }
    }
    o.U32(0);
    o.U32(static_cast<uint32_t>(s.frames.size()));
    // The same four bounds are written again for each frame and for each object in it.
    for (float v : {s.left, s.right, s.top, s.bottom}) o.F32(v);
    o.U32(static_cast<uint32_t>(s.masks.size()));
    o.I32(s.width);
    o.I32(s.height);
    for (const auto& frame : s.frames) {
        o.U32(static_cast<uint32_t>(frame.size()));
        for (float v : {s.left, s.right, s.top, s.bottom}) o.F32(v);
        for (const VectorObject& ob : frame) {
            for (int32_t v : {ob.flag, ob.item, ob.depth, ob.clipDepth}) o.I32(v);
            for (int32_t v : ob.mul) o.I32(v);
            for (int32_t v : ob.add) o.I32(v);
            for (float v : {s.left, s.right, s.top, s.bottom}) o.F32(v);
            o.Matrix(ob.matrix);
            for (int i = 0; i < 3; ++i) o.U32(0);
        }
    }
    for (const auto& mask : s.masks) {
        o.U32(static_cast<uint32_t>(mask.size()));
        o.Put(mask.data(), mask.size());
        o.Pad();
    }
    return o.bytes;
}

std::vector<uint8_t> VectorBlock(const VectorShapes& shapes) {
    Out o;
    o.I32(shapes.version);
    std::vector<uint8_t> data = WriteVectorData(shapes);
    o.Put(data.data(), data.size());
    return o.bytes;
}

// For x = 0, y = 0, width = 10 and height = 20 the corners are (0,0), (10,0), (10,20) and (0,20).
// The triangles share the diagonal from corner 0 to corner 2, which is not in fillEdges because it
// lies inside the square. Normal i belongs to corner i, so the two lists must keep the same order.
VectorMesh SquareMesh(float x, float y, float width, float height, int32_t fillStyle) {
    VectorMesh m;
    m.fillStyle = fillStyle;
    m.fillVerts = {x, y, x + width, y, x + width, y + height, x, y + height};
    m.fillTris = {0, 1, 2, 0, 2, 3};
    m.fillEdges = {0, 1, 1, 2, 2, 3, 3, 0};
    // Corner normals point outward along both sides.
    m.fillNormals = {-1, -1, 1, -1, 1, 1, -1, 1};
    return m;
}

}  // namespace Pack
