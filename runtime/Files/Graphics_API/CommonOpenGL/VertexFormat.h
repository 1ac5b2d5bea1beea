// Vertex formats: ordered element lists (data type and usage, packed without
// gaps) that describe the vertices of script-built vertex buffers. A format
// is named by a 32-bit id with kVertexFormatBit set; a layout value without
// that bit is a plain vertex size of the engine's own drawing.
#pragma once
#include <cstdint>

constexpr int32_t kVertexFormatBit = 0x1000000;
constexpr int32_t kVertexFormatMaxElements = 32;

// Element data types.
enum VertexElementType : int32_t {
    VERTEX_TYPE_FLOAT1 = 1,
    VERTEX_TYPE_FLOAT2 = 2,
    VERTEX_TYPE_FLOAT3 = 3,
    VERTEX_TYPE_FLOAT4 = 4,
    VERTEX_TYPE_COLOUR = 5,  // four bytes, normalised
    VERTEX_TYPE_UBYTE4 = 6,
};
// Element usages; only these four meet shader attributes. 5 to 14 are
// accepted from scripts (5 and 6 are kept as texture coordinates).
enum VertexUsage : int32_t {
    VERTEX_USAGE_POSITION = 1,
    VERTEX_USAGE_COLOUR = 2,
    VERTEX_USAGE_NORMAL = 3,
    VERTEX_USAGE_TEXCOORD = 4,
};
constexpr int32_t kVertexUsageMax = 14;

struct VertexElement {
    int32_t offset;
    int32_t type;
    int32_t usage;
    uint32_t bit;  // 1 << position of the element in the format
};

// How an element is handed to GL.
struct VertexElementGL {
    uint32_t glType;
    int32_t components;
    uint8_t normalised;
    int32_t usageIndex;  // earlier elements of the same usage
};

struct VertexFormat {
    uint32_t id;  // 0 while in progress
    int32_t elementCount;
    VertexElement* elements;
    VertexElementGL* gl;  // built when the format ends; null before
    uint32_t elementMask;
    int32_t stride;
    uint32_t usageMask;  // OR of 1 << usage
    VertexFormat* prev;  // in its registry bucket
    VertexFormat* next;
};

int32_t VertexFormat_TypeSize(int32_t type);      // bytes; 0 outside 1..6
int32_t VertexFormat_TypeWords(int32_t type);     // 32-bit words; 0 outside 1..6
int32_t VertexFormat_TypeWordSize(int32_t type);  // 4 for 1..6, else 0

// The format of an id, or null; the last one found is cached.
VertexFormat* VertexFormat_Find(uint32_t id);
// A new empty format (in no registry yet).
VertexFormat* VertexFormat_New();
// Appends an element after the existing ones.
void VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit);
// Gives a finished format the next id and enters it in the registry.
uint32_t VertexFormat_Register(VertexFormat* format);
void VertexFormat_BuildGLDescription(VertexFormat* format);
void VertexFormat_FreeGLDescription(VertexFormat* format);
bool VertexFormat_Equal(const VertexFormat* a, const VertexFormat* b);
// Unlinks a format from the registry (when it is in one) and frees it.
void VertexFormat_Delete(VertexFormat* format);
// Game end: flushes the batch and frees every format. Ids keep counting.
void VertexFormat_FreeAll();

// The format being built by the script built-ins (null when none), and the
// element bit its next element gets (0 once 32 are present).
struct VertexFormatBuilder {
    VertexFormat* format;
    uint32_t nextBit;
};
extern VertexFormatBuilder g_VertexFormatBuilder;

void VertexFormat_InitFunctions();
