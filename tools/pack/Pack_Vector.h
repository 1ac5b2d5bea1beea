// Vector sprite data: shapes (tessellated meshes with solid, gradient and
// bitmap fills), bitmaps and a timeline of display lists, written as the
// bytes of a sprite's vector block or of a ".qbs" file. Everything is written
// as given, so tests can also write damaged data.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Pack {

using VectorMatrix = std::array<float, 6>;  // a, c, tx, b, d, ty
constexpr VectorMatrix kVectorIdentity = {1, 0, 0, 0, 1, 0};

struct VectorFill {
    int32_t kind = 1;          // 1 solid, 2 gradient, 3 bitmap, other: absent
    uint32_t colour = 0;       // RGBA bytes, red first
    int32_t gradientType = 0;  // 0 linear, 1 radial
    int32_t entry = -1;        // gradients of format 8 and later
    VectorMatrix matrix = kVectorIdentity;
    std::vector<std::pair<int32_t, uint32_t>> records;  // ratio, colour
    int32_t bitmapMode = 1;
    int32_t bitmapId = 0;
};

struct VectorMesh {
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<float> fillVerts, lineVerts, fillNormals, lineNormals;  // x, y pairs
    std::vector<uint32_t> edgePairs, fillTris, lineTris, fillEdges, lineEdges;
    // Counts written instead of the arrays' own (-1: the array's).
    int64_t fillVertCount = -1;
};

struct VectorSubshape {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMesh> meshes;
};

struct VectorItem {
    int32_t type = 1;  // 1 shape, 2 bitmap, other: empty
    int32_t id = 0;
    std::vector<VectorSubshape> subshapes;
    // Bitmaps: before format 8 a kind and its data, else a frame entry.
    int32_t kind = 6, width = 0, height = 0;
    std::vector<uint8_t> data1, data2, data3;
    int32_t entry = 0;
};

struct VectorObject {
    int32_t flag = 1, item = 0, depth = 0, clipDepth = 0;
    std::array<int32_t, 4> mul = {256, 256, 256, 256};
    std::array<int32_t, 4> add = {0, 0, 0, 0};
    VectorMatrix matrix = kVectorIdentity;
};

struct VectorShapes {
    int32_t version = 6;
    std::vector<uint8_t> jpegTables;
    std::vector<VectorItem> items;
    std::vector<std::vector<VectorObject>> frames;
    float left = 0, right = 0, top = 0, bottom = 0;  // twips
    int32_t width = 0, height = 0;                    // of the masks
    std::vector<std::vector<uint8_t>> masks;         // run-length bytes
};

// The vector data (the bytes a ".qbs" file holds).
std::vector<uint8_t> WriteVectorData(const VectorShapes& shapes);
// A sprite's vector block of a format before 8: the format word, then the
// data (Sprite::typeData of a vector sprite).
std::vector<uint8_t> VectorBlock(const VectorShapes& shapes);
// A square mesh from (x, y) of the size (twips), two fill triangles, with
// fringe edges and outward normals on all four sides.
VectorMesh SquareMesh(float x, float y, float width, float height, int32_t fillStyle);

}  // namespace Pack
