// The vertex buffer built-ins: creation, the vertex builder in its two
// writer sets (checked, installed by registration; fast, installed by
// release mode), submit, freeze, queries, and conversion from and updates by
// binary buffers and other vertex buffers.
//
// Sections: arguments; creation and the builder; checked writers; fast
// writers; submit and freeze; binary buffers; queries; registration.
#include "Buffer/Buffer_Vertex.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Debug_Console.h"
#include "Base/Function_Result.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Arguments

int32_t BufferIndex(int argc, RValue* args, int index) {
    // Kept apart from BufferArg because delete, submit and the update from another vertex buffer
    // need the index itself as well as, or instead of, the pointer.
    return QBGetRefValue(argc, args, index, REFTYPE_VERTEX_BUFFER, 0);
}
// Null when the handle names no buffer, so callers test the pointer before touching any field.
VertexBuffer* BufferArg(int argc, RValue* args, int index) { return VertexBuffer_Get(BufferIndex(argc, args, index)); }
VertexFormat* FormatArg(int argc, RValue* args, int index) {
    return VertexFormat_Find(static_cast<uint32_t>(QBGetRefValue(argc, args, index, REFTYPE_VERTEX_FORMAT, 0)));
}
IBuffer* BinaryArg(int argc, RValue* args, int index) {
    return Buffer_Get(QBGetRefValue(argc, args, index, REFTYPE_BUFFER, 0));
}

// The old value is freed before the fields are overwritten, since writing over it first would lose
// whatever it held. Callers that preset the result to -1 reach this only on success, so a script
// sees either a reference or -1.
void SetHandle(RValue& result, int32_t index) {
    RValue_Free(&result);
    result.v64 = RefType_Encode(REFTYPE_VERTEX_BUFFER, static_cast<uint32_t>(index));
    result.flags = 0;
    result.kind = KIND_REF;
}

// Closes the builder after contents arrived from elsewhere.
void CloseBuilder(VertexBuffer* b, const VertexFormat* format) {
    // Touches builder state only: contentFormatId, used and vertexCount belong to the caller,
    // which sets them around this call. The format must not be null. Clearing mask and cursor
    // drops a half-written vertex, so the arrived contents start on a whole vertex.
    b->buildingFormatId = -1;
    b->buildingFormat = nullptr;
    b->mask = 0;
    b->cursor = 0;
    b->elementsPerVertex = format->elementCount;
}

// Room for one more vertex: capacity + capacity / 2 + stride.
void GrowForVertex(VertexBuffer* b, uint32_t stride) {
    // The sum is taken in 64 bits so that used + stride cannot wrap and pass as small. With
    // capacity 32768, used 32760 and stride 24 the need is 32784, so the block becomes 32768 +
    // 16384 + 24 = 49176 bytes. Growing by half keeps reallocations rare over a long run of
    // vertices, and the added stride makes one vertex fit even when the capacity is 0 or 1.
    if (b->capacity >= static_cast<uint64_t>(b->used) + stride) return;
    VertexBuffer_SetCapacity(b, b->capacity + b->capacity / 2 + stride);
}

// ---------------------------------------------------------------------------
// Creation and the builder

void F_VertexCreateBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    // Set before any check so that every early return leaves -1 as the answer.
    Result_SetReal(result, -1);
    if (argc != 0) {
        RuntimeError_Printf("vertex_create_buffer: Illegal argument count");
        return;
    }
    SetHandle(result, VertexBuffer_Create(32768));
}

void F_VertexCreateBufferExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The request is raised to at least 256 bytes, so asking for 0 or 100 gives 256 while 1000
    // stays 1000.
    SetHandle(result, VertexBuffer_Create(std::max<uint32_t>(QBGetUint32(argc, args, 0), 256)));
}

void F_VertexDeleteBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("vertex_delete_buffer: Illegal argument count");
        return;
    }
    const int32_t index = BufferIndex(argc, args, 0);
    // Looked up first so that VertexBuffer_Delete is reached only with an index that names a
    // buffer.
    if (VertexBuffer_Get(index) == nullptr) {
        RuntimeError_Printf("vertex_delete_buffer: Invalid vertex buffer specified");
        return;
    }
    VertexBuffer_Delete(index);
}

// Starts the contents over: the counters go back to zero but the block keeps its capacity, so a
// buffer rebuilt often does not grow again until it outgrows its largest build. The writers depend
// on buildingFormatId set here, where -1 stands for a closed builder.
void F_VertexBegin(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VertexBuffer* b = BufferArg(argc, args, 0);
    if (b == nullptr || b->frozen) {
        RuntimeError_Printf("Illegal vertex buffer specified");
        return;
    }
    VertexFormat* format = FormatArg(argc, args, 1);
    if (format == nullptr) {
        RuntimeError_Printf("Illegal vertex format specified");
        return;
    }
    b->buildingFormatId = static_cast<int32_t>(format->id);
    b->used = 0;
    // mask is the progress of the checked writers within a vertex and cursor that of the fast
    // ones. Both are cleared because either set may be installed when writing starts.
    b->mask = 0;
    b->vertexCount = 0;
    b->cursor = 0;
    b->elementsPerVertex = format->elementCount;
    b->buildingFormat = format;
}

void F_VertexEnd(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    VertexBuffer* b = BufferArg(argc, args, 0);
    if (b == nullptr || b->frozen) {
        RuntimeError_Printf("Illegal vertex buffer specified.");
        return;
    }
    // The mask is nonzero while the checked writers have stored some but not all elements of a
    // vertex; FindElement sets it back to zero with the last one.
    if (b->mask != 0) {
        RuntimeError_Printf("Must finish writing vertex before end.");
        return;
    }
    // The format moves from the builder to the contents, which is what submit and the updates look
    // at. The copy has to come before the reset, or the contents would be left with -1.
    b->contentFormatId = b->buildingFormatId;
    b->buildingFormatId = -1;
    b->buildingFormat = nullptr;
}

// ---------------------------------------------------------------------------
// Checked writers

// The buffer being written, after the checks every writer makes; null after
// raising. Grows the block at the start of a vertex.
VertexBuffer* CheckWrite(RValue& result, int argc, RValue* args, int expected) {
    // The expected count includes the buffer argument, so a writer of two floats passes 3. The
    // result is 0 whether the write succeeds or raises.
    Result_SetReal(result, 0);
    if (argc != expected) {
        RuntimeError_Printf("VERTEX BUILDER: Illegal argument count");
        return nullptr;
    }
    VertexBuffer* b = BufferArg(argc, args, 0);
    if (b == nullptr || b->frozen) {
        RuntimeError_Printf("VERTEX BUILDER: Illegal vertex buffer specified.");
        return nullptr;
    }
    if (b->buildingFormatId == -1) {
        RuntimeError_Printf("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return nullptr;
    }
    const VertexFormat* format = VertexFormat_Find(static_cast<uint32_t>(b->buildingFormatId));
    // Growing at mask 0 is enough for the whole vertex, because used stays put until the last
    // element is stored. A format that is no longer found is passed over here and raised by
    // FindElement.
    if (b->mask == 0 && format != nullptr) GrowForVertex(b, static_cast<uint32_t>(format->stride));
    return b;
}

// Where the writer stores its element: the first unwritten element of that
// usage and type (any usage when byType), null after raising. Completes the
// vertex when this was its last element.
uint8_t* FindElement(VertexBuffer* b, int32_t usage, int32_t type, const char* name, bool byType) {
    // Repeated calls fill equal elements in declaration order. For a format of FLOAT2 position
    // then FLOAT2 texcoord, the first vertex_float2 takes the position and the second the
    // texcoord, whereas vertex_texcoord goes straight to the texcoord. The returned address is
    // valid only until the block next grows, so callers store through it at once.
    const VertexFormat* format = VertexFormat_Find(static_cast<uint32_t>(b->buildingFormatId));
    if (format == nullptr) {
        RuntimeError_Printf("VERTEX BUILDER: vertex format invalid\n\n");
        return nullptr;
    }
    const VertexElement* chosen = nullptr;
    // Tells the two failures apart: an element of the kind exists but is already written in this
    // vertex, or the format has none at all.
    bool matched = false;
    for (int32_t i = 0; i < format->elementCount && chosen == nullptr; ++i) {
        const VertexElement& e = format->elements[i];
        // With byType the usage is ignored, which is why the by-type writers can pass 0 for it.
        if (e.type != type || (!byType && e.usage != usage)) continue;
        matched = true;
        if ((b->mask & e.bit) == 0) chosen = &e;
    }
    if (chosen == nullptr) {
        RuntimeError_Printf(matched ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                                    : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return nullptr;
    }
    // The element may lie past the capacity when the block has not grown for
    // this vertex (a format changed under an open builder): grow now.
    if (b->capacity < static_cast<uint64_t>(b->used) + static_cast<uint32_t>(format->stride))
        VertexBuffer_SetCapacity(b, b->used + static_cast<uint32_t>(format->stride));
    // Marked before the order test below, which walks the lower bits one at a time and warns once
    // for each still missing. With mask 1 and a chosen bit of 4, bit 2 is missing and gives one
    // warning. The value is still stored at its own element offset, so writing out of order costs
    // a message and not the data.
    b->mask |= chosen->bit;
    if (!byType)
        for (uint32_t bit = 1; bit < chosen->bit; bit <<= 1)
            if ((b->mask & bit) == 0)
                LogConsole.Output("warning - %s - vertex buffer is being filled out of order, should be filled in same "
                                  "order as format declaration\n",
                                  name);
    // Taken after any growth, which may move the block, and before used advances, since the offset
    // is relative to the start of the current vertex.
    uint8_t* at = b->data + b->used + chosen->offset;
    // When each element of the format has its bit set the vertex is complete: used steps over it
    // by a full stride, and the cleared mask makes the next CheckWrite look at the capacity again.
    // The vertex is counted here, just before the caller stores its last value.
    if (b->mask == format->elementMask) {
        b->used += static_cast<uint32_t>(format->stride);
        b->mask = 0;
        ++b->vertexCount;
    }
    return at;
}

// Copied bytewise because an element may start at an address that is not aligned for a float or a
// 32-bit word.
void StoreFloats(uint8_t* at, const float* values, int n) { std::memcpy(at, values, sizeof(float) * static_cast<size_t>(n)); }
void StoreWord(uint8_t* at, uint32_t word) { std::memcpy(at, &word, 4); }

// Packs alpha into the top byte over the low 24 bits of the colour, whose own top byte is dropped.
// Colour 0x0000FF with alpha 0.5 scales to 127.5, is cut to 127 and gives 0x7F0000FF.
uint32_t ColourWord(int argc, RValue* args) {
    const uint32_t colour = QBGetUint32(argc, args, 1);
    const float alpha = QBGetFloat(argc, args, 2);
    const float scaled = alpha * 255.0f;
    // The limits are tested on the float before the cast, so an alpha of 2 becomes 255 and one of
    // -1 becomes 0 instead of spilling into other bits.
    const int32_t a = scaled >= 255.0f ? 255 : scaled <= 0.0f ? 0 : static_cast<int32_t>(scaled);
    return static_cast<uint32_t>(a) << 24 | (colour & 0xFFFFFF);
}
// Swaps the lowest and third bytes and keeps alpha and green, which brings the value to the same
// layout ColourWord produces: 0x80112233 becomes 0x80332211. Both can therefore fill the same kind
// of colour element.
uint32_t ArgbWord(int argc, RValue* args) {
    const uint32_t argb = QBGetUint32(argc, args, 1);
    return (argb & 0xFF00FF00u) | (argb & 0xFF) << 16 | (argb >> 16 & 0xFF);
}
// The first value lands in the lowest byte, so 1, 2, 3, 4 give 0x04030201. Each value is cut to
// eight bits and not clamped: 300 is stored as 44.
uint32_t Ubyte4Word(int argc, RValue* args) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= (QBGetUint32(argc, args, 1 + i) & 0xFF) << (8 * i);
    return word;
}

// A checked writer of n floats read from arguments 1..n.
void CheckedFloats(RValue& result, int argc, RValue* args, int n, int32_t usage, int32_t type, const char* name,
                   bool byType) {
    // n can be at most 4, the size of the local array. The count passed on is n + 1 to include the
    // buffer.
    VertexBuffer* b = CheckWrite(result, argc, args, n + 1);
    if (b == nullptr) return;
    float v[4];
    // The arguments are read before FindElement marks the element and possibly counts the vertex,
    // so after the slot is claimed only the store remains.
    for (int i = 0; i < n; ++i) v[i] = QBGetFloat(argc, args, 1 + i);
    if (uint8_t* at = FindElement(b, usage, type, name, byType)) StoreFloats(at, v, n);
}
// The packer is passed in because the number of arguments behind one 32-bit word differs: two for
// colour and alpha, one for argb, four for the bytes. expected counts those plus the buffer.
void CheckedWord(RValue& result, int argc, RValue* args, int expected, int32_t usage, int32_t type, const char* name,
                 bool byType, uint32_t (*read)(int, RValue*)) {
    VertexBuffer* b = CheckWrite(result, argc, args, expected);
    if (b == nullptr) return;
    const uint32_t word = read(argc, args);
    if (uint8_t* at = FindElement(b, usage, type, name, byType)) StoreWord(at, word);
}

// Usage and type must both match, so a format whose position is FLOAT3 makes this raise instead of
// storing two of the three floats; such a format is filled by vertex_position_3d.
void F_VertexPosition(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedFloats(r, argc, args, 2, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT2, "vertex_position", false);
}
void F_VertexPosition3d(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedFloats(r, argc, args, 3, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT3, "vertex_position_3d", false);
}
// A format with several FLOAT2 texcoords is filled by calling this once for each, in the order
// they were declared.
void F_VertexTexcoord(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedFloats(r, argc, args, 2, VERTEX_USAGE_TEXCOORD, VERTEX_TYPE_FLOAT2, "vertex_texcoord", false);
}
void F_VertexNormal(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedFloats(r, argc, args, 3, VERTEX_USAGE_NORMAL, VERTEX_TYPE_FLOAT3, "vertex_normal", false);
}
// From here the float writers match on type alone, which lets them reach elements of usages that
// have no writer of their own.
void F_VertexFloat1(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedFloats(r, argc, args, 1, 0, VERTEX_TYPE_FLOAT1, "vertex_float1", true);
}
void F_VertexFloat2(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedFloats(r, argc, args, 2, 0, VERTEX_TYPE_FLOAT2, "vertex_float2", true);
}
void F_VertexFloat3(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedFloats(r, argc, args, 3, 0, VERTEX_TYPE_FLOAT3, "vertex_float3", true);
}
void F_VertexFloat4(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedFloats(r, argc, args, 4, 0, VERTEX_TYPE_FLOAT4, "vertex_float4", true);
}
void F_VertexColour(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedWord(r, argc, args, 3, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, "vertex_colour", false, ColourWord);
}
void F_VertexArgb(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedWord(r, argc, args, 2, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, "vertex_argb", false, ArgbWord);
}
void F_VertexUbyte4(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    CheckedWord(r, argc, args, 5, 0, VERTEX_TYPE_UBYTE4, "vertex_ubyte4", true, Ubyte4Word);
}

// ---------------------------------------------------------------------------
// Fast writers: values go at the end of what is written, in format order.
// A handle naming no buffer, a frozen buffer, a closed builder or a builder
// whose format was deleted is left alone (there is nothing to write into).

uint8_t* FastSlot(int argc, RValue* args, uint32_t size) {
    // No element is looked up: the value goes at used, and used moves by the size of the value
    // itself. For FLOAT3, colour and FLOAT2 the calls advance by 12, 4 and 8 bytes, and the third
    // brings cursor to elementsPerVertex and counts the vertex. A call out of order or of another
    // size therefore shifts everything after it.
    VertexBuffer* b = BufferArg(argc, args, 0);
    if (b == nullptr || b->frozen || b->buildingFormatId == -1) return nullptr;
    const VertexFormat* format = VertexFormat_Find(static_cast<uint32_t>(b->buildingFormatId));
    if (format == nullptr) return nullptr;
    const auto stride = static_cast<uint32_t>(format->stride);
    // Tested on each element, as used moves with each one. The larger of stride and size is asked
    // for because the value written may be bigger than the whole vertex: four floats take 16 bytes
    // even in a format with a stride of 4.
    if (b->capacity < static_cast<uint64_t>(b->used) + std::max(stride, size))
        VertexBuffer_SetCapacity(b, b->capacity + b->capacity / 2 + std::max(stride, size));
    // Read only after the growth above, which may have moved the block.
    uint8_t* at = b->data + b->used;
    b->used += size;
    if (++b->cursor >= b->elementsPerVertex) {
        b->cursor = 0;
        ++b->vertexCount;
    }
    return at;
}

// The argument count is not compared with n here, unlike in CheckedFloats. Values are read before
// FastSlot because that call already advances used and cursor.
void FastFloats(RValue& result, int argc, RValue* args, int n) {
    Result_SetReal(result, 0);
    float v[4];
    for (int i = 0; i < n; ++i) v[i] = QBGetFloat(argc, args, 1 + i);
    if (uint8_t* at = FastSlot(argc, args, static_cast<uint32_t>(4 * n))) StoreFloats(at, v, n);
}
void FastWord(RValue& result, int argc, RValue* args, uint32_t (*read)(int, RValue*)) {
    Result_SetReal(result, 0);
    const uint32_t word = read(argc, args);
    if (uint8_t* at = FastSlot(argc, args, 4)) StoreWord(at, word);
}

// Position, texcoord and normal have no fast versions of their own: without a lookup only the
// number of floats matters, so kWriters maps them onto these.
void F_VertexFastFloat1(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { FastFloats(r, argc, args, 1); }
void F_VertexFastFloat2(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { FastFloats(r, argc, args, 2); }
void F_VertexFastFloat3(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { FastFloats(r, argc, args, 3); }
void F_VertexFastFloat4(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { FastFloats(r, argc, args, 4); }
void F_VertexFastColour(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { FastWord(r, argc, args, ColourWord); }
void F_VertexFastArgb(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { FastWord(r, argc, args, ArgbWord); }
void F_VertexFastUbyte4(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { FastWord(r, argc, args, Ubyte4Word); }

// ---------------------------------------------------------------------------
// Submit and freeze

// The checked entry: the buffer, finished, with a kind it can draw; -1.
void CheckedSubmit(RValue& result, int argc, RValue* args, bool ext) {
    Result_SetReal(result, -1);
    const char* name = ext ? "vertex_submit_ext" : "vertex_submit";
    // The ext form adds a first vertex and a count as its fourth and fifth arguments.
    if (argc != (ext ? 5 : 3)) {
        RuntimeError_Printf("%s: Illegal argument count", name);
        return;
    }
    const int32_t index = BufferIndex(argc, args, 0);
    const VertexBuffer* b = VertexBuffer_Get(index);
    if (b == nullptr) {
        RuntimeError_Printf("%s: Illegal vertex buffer specified.", name);
        return;
    }
    // The contents get a format from vertex_end, from creation out of a binary buffer, or from an
    // update by another vertex buffer. A buffer that has had none of these is refused here.
    if (b->contentFormatId == -1) {
        RuntimeError_Printf("%s: Must finish with vertex_end() before submitting.", name);
        return;
    }
    const int32_t kind = QBGetInt32(argc, args, 1);
    // The upper limit depends on the state of the buffer: a frozen one stops at the triangle
    // strip, while an unfrozen one also takes the triangle fan.
    if (kind < PRIM_POINTLIST || kind > (b->frozen ? PRIM_TRIANGLESTRIP : PRIM_TRIANGLEFAN)) {
        RuntimeError_Printf("%s: Primitive type error.", name);
        return;
    }
    // These defaults are the same pair F_VertexFastSubmit passes. In the ext form only a negative
    // first is refused; a negative count is handed on as it is.
    int32_t first = 0, count = -1;
    if (ext) {
        first = QBGetInt32(argc, args, 3);
        count = QBGetInt32(argc, args, 4);
        if (first < 0) {
            RuntimeError_Printf("vertex_submit_ext: offset cannot be a negative number!");
            return;
        }
    }
    // Indexing args directly is allowed because the count was checked above; the fast versions,
    // which skip that check, go through QBGetArgument instead.
    VertexBuffer_Submit(index, kind, &args[2], first, count);
}

void F_VertexSubmit(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { CheckedSubmit(r, argc, args, false); }
void F_VertexSubmitExt(RValue& r, CInstance*, CInstance*, int argc, RValue* args) { CheckedSubmit(r, argc, args, true); }

// Hands its arguments straight on: whether the buffer exists, is finished and can draw this kind
// is not looked at here.
void F_VertexFastSubmit(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(r, -1);
    VertexBuffer_Submit(BufferIndex(argc, args, 0), QBGetInt32(argc, args, 1), QBGetArgument(argc, args, 2), 0, -1);
}
void F_VertexFastSubmitExt(RValue& r, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(r, -1);
    const int32_t first = QBGetInt32(argc, args, 3);
    // The one check the fast ext form keeps, with the same message as the checked form.
    if (first < 0) {
        RuntimeError_Printf("vertex_submit_ext: offset cannot be a negative number!");
        return;
    }
    VertexBuffer_Submit(BufferIndex(argc, args, 0), QBGetInt32(argc, args, 1), QBGetArgument(argc, args, 2), first,
                        QBGetInt32(argc, args, 4));
}

void F_VertexFreeze(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 1) {
        RuntimeError_Printf("vertex_freeze: Illegal argument count");
        return;
    }
    VertexBuffer* b = BufferArg(argc, args, 0);
    if (b == nullptr || b->frozen) {
        RuntimeError_Printf("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // An open builder may still hold a partly written vertex and has not yet given its format to
    // the contents, so it has to be closed by vertex_end before the buffer is fixed.
    if (b->buildingFormatId != -1) {
        RuntimeError_Printf("vertex_freeze: must end the vertex builder first");
        return;
    }
    // Replaces the preset -1 with whatever VertexBuffer_Freeze reports.
    Result_SetReal(result, VertexBuffer_Freeze(b));
}

// Without checks, except that there must be an unfrozen buffer to freeze.
void F_VertexFastFreeze(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    VertexBuffer* b = BufferArg(argc, args, 0);
    if (b != nullptr && !b->frozen) Result_SetReal(result, VertexBuffer_Freeze(b));
}

// ---------------------------------------------------------------------------
// Binary buffers

// count bytes of a binary buffer from offset: a wrap buffer wraps around,
// any other is cut at its end (the rest stays zero).
void CopyRegion(const IBuffer* from, int64_t offset, uint8_t* to, int64_t count) {
    // Zeroed first so that the early return and the cut copy below leave defined bytes in the
    // rest. The destination must have room for count bytes, and count must not be negative because
    // it is cast to an unsigned size.
    std::memset(to, 0, static_cast<size_t>(count));
    const int64_t size = from->m_Size;
    // An empty buffer has to leave here, since the wrapping branch takes a remainder by size.
    if (size <= 0 || from->m_pData == nullptr) return;
    if (from->Wraps()) {
        // The second remainder brings a negative offset into range: with size 10 and offset -3,
        // the first gives -3, adding 10 gives 7, and 7 is kept.
        int64_t at = ((offset % size) + size) % size;
        // Copies up to the end of the source, then restarts at 0 as often as needed. With size 10,
        // a start of 7 and a count of 15, the parts are 3, 10 and 2 bytes.
        for (int64_t done = 0; done < count;) {
            const int64_t part = std::min(count - done, size - at);
            std::memcpy(to + done, from->m_pData + at, static_cast<size_t>(part));
            done += part;
            at = 0;
        }
        return;
    }
    // A start past the end is clamped to size and copies nothing; a negative one starts at 0. With
    // size 10, offset 8 and count 5, two bytes are copied and three stay zero.
    offset = std::clamp<int64_t>(offset, 0, size);
    std::memcpy(to, from->m_pData + offset, static_cast<size_t>(std::min(count, size - offset)));
}

void F_VertexCreateBufferFromBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 2) {
        RuntimeError_Printf("vertex_create_buffer_from_buffer: Illegal argument count");
        return;
    }
    const IBuffer* binary = BinaryArg(argc, args, 0);
    if (binary == nullptr) {
        RuntimeError_Printf("vertex_create_buffer_from_buffer: specified buffer doesn't exists");
        return;
    }
    const VertexFormat* format = FormatArg(argc, args, 1);
    if (format == nullptr) {
        RuntimeError_Printf("vertex_create_buffer_from_buffer: specified vertex format doesn't exist");
        return;
    }
    // Only the used part of the binary buffer is taken, not its full size, and a negative used
    // size counts as empty.
    const auto used = static_cast<uint32_t>(std::max(binary->m_UsedSize, 0));
    const int32_t index = VertexBuffer_Create(std::max<uint32_t>(used, 256));
    VertexBuffer* b = VertexBuffer_Get(index);
    // Asks for a capacity of exactly the copied bytes, the figure vertex_get_buffer_size reports,
    // even when creation above started from the 256-byte minimum.
    VertexBuffer_SetCapacity(b, used);
    if (used > 0) std::memcpy(b->data, binary->m_pData, used);
    // Giving the contents a format here lets the buffer be submitted without vertex_begin and
    // vertex_end.
    b->contentFormatId = static_cast<int32_t>(format->id);
    CloseBuilder(b, format);
    b->used = used;
    // Rounded down to whole vertices: 100 bytes at a stride of 24 count as 4, and the 4 bytes left
    // over stay in used without being counted. A stride of 0 would divide by zero, so it gives no
    // vertices.
    b->vertexCount = format->stride > 0 ? static_cast<int32_t>(used / static_cast<uint32_t>(format->stride)) : 0;
    SetHandle(result, index);
}

// A negative count means "to the end" of the binary buffer's used bytes.
void F_VertexCreateBufferFromBufferExt(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    if (argc != 4) {
        RuntimeError_Printf("vertex_create_buffer_from_buffer_ext: Illegal argument count");
        return;
    }
    const IBuffer* binary = BinaryArg(argc, args, 0);
    if (binary == nullptr) {
        RuntimeError_Printf("vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists");
        return;
    }
    const VertexFormat* format = FormatArg(argc, args, 1);
    if (format == nullptr) {
        RuntimeError_Printf("vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist");
        return;
    }
    // The offset is in bytes but the count is in vertices. Both are widened to 64 bits so the
    // product with the stride cannot overflow before it is checked.
    const int64_t offset = QBGetInt32(argc, args, 2);
    int64_t count = QBGetInt32(argc, args, 3);
    const int64_t stride = format->stride;
    const int64_t used = std::max(binary->m_UsedSize, 0);
    // With 1000 used bytes, offset 100 and stride 24, a count of -1 becomes 900 / 24 = 37
    // vertices. An offset past the used bytes gives none.
    if (count < 0) count = stride > 0 ? std::max<int64_t>(used - offset, 0) / stride : 0;
    const int64_t length = count * stride;
    // used and the capacity are 32-bit, so the length must fit first: 100,000,000 vertices of 24
    // bytes are 2,400,000,000 bytes and raise.
    if (length > INT32_MAX) {
        RuntimeError_Printf("vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
        return;
    }
    const int32_t index = VertexBuffer_Create(static_cast<uint32_t>(length));
    VertexBuffer* b = VertexBuffer_Get(index);
    // An explicit count may reach past the source. CopyRegion then wraps or fills with zeros, and
    // those vertices still count. It is bounded by the full size of the binary buffer, while the
    // negative count above is worked out from its used bytes.
    CopyRegion(binary, offset, b->data, length);
    b->contentFormatId = static_cast<int32_t>(format->id);
    CloseBuilder(b, format);
    b->used = static_cast<uint32_t>(length);
    b->vertexCount = static_cast<int32_t>(count);
    SetHandle(result, index);
}

// Copies bytes into a buffer at an offset, growing it to exactly the end,
// and closes its builder over the longer contents.
void UpdateBytes(VertexBuffer* b, const VertexFormat* format, int64_t offset, const uint8_t* bytes, int64_t length) {
    // Callers must already have ruled out a negative offset, an end beyond INT32_MAX and a stride
    // of 0, because the casts and the division below rely on it. The bytes must not lie in this
    // buffer's own block, as growing it may move them.
    const int64_t end = offset + length;
    if (b->capacity < end) VertexBuffer_SetCapacity(b, static_cast<uint32_t>(end));
    std::memmove(b->data + offset, bytes, static_cast<size_t>(length));
    CloseBuilder(b, format);
    // Neither figure ever shrinks, so an update in the middle keeps what follows. With stride 24,
    // offset 48 and length 72 the end is 120, or 5 vertices: a buffer of 3 becomes 5, while one of
    // 10 stays at 10.
    b->used = std::max<uint32_t>(b->used, static_cast<uint32_t>(end));
    b->vertexCount = std::max<int32_t>(b->vertexCount, static_cast<int32_t>(end / format->stride));
}

void F_VertexUpdateBufferFromBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* p = "vertex_update_buffer_from_buffer";
    // The source offset and the size are optional. The function is registered with -1 for its
    // argument count, so the range is enforced here.
    if (argc < 3 || argc > 5) {
        RuntimeError_Printf("%s: Illegal argument count", p);
        return;
    }
    VertexBuffer* b = BufferArg(argc, args, 0);
    if (b == nullptr) {
        RuntimeError_Printf("%s: Vertex Buffer index is out of range", p);
        return;
    }
    const int64_t offset = QBGetInt32(argc, args, 1);
    if (offset < 0) {
        RuntimeError_Printf("%s: destination offset must be a positive number", p);
        return;
    }
    const IBuffer* binary = BinaryArg(argc, args, 2);
    if (binary == nullptr) {
        RuntimeError_Printf("%s: specified buffer doesn't exists", p);
        return;
    }
    const int64_t source = argc >= 4 ? QBGetInt32(argc, args, 3) : 0;
    if (source < 0) {
        RuntimeError_Printf("%s: source offset must be a positive number", p);
        return;
    }
    if (b->frozen) {
        RuntimeError_Printf("%s: cannot update a frozen vertex buffer", p);
        return;
    }
    // The format of the finished contents is used, not that of an open builder. The stride must be
    // positive because UpdateBytes divides by it.
    const VertexFormat* format = VertexFormat_Find(static_cast<uint32_t>(b->contentFormatId));
    if (format == nullptr || format->stride <= 0) {
        RuntimeError_Printf("%s: unknown vertex buffer format", p);
        return;
    }
    const int64_t used = std::max(binary->m_UsedSize, 0);
    int64_t size = argc >= 5 ? QBGetInt32(argc, args, 4) : -1;
    // A negative size asks for all used bytes, and the next step cuts that to what follows the
    // source offset: with 100 used and a source offset of 40, the length is min(100, 60) = 60. An
    // offset of 120 leaves -20, which becomes 0 and ends the call quietly.
    if (size < 0) size = used;
    const int64_t length = std::max<int64_t>(std::min(size, used - source), 0);
    if (length == 0) return;
    // Start and end are tested separately, since a start on an element boundary says nothing about
    // where the bytes stop.
    if (!VertexBuffer_IsElementAligned(format, offset)) {
        RuntimeError_Printf("%s: destination offset must be aligned to a vertex element", p);
        return;
    }
    if (!VertexBuffer_IsElementAligned(format, offset + length)) {
        RuntimeError_Printf("%s: destination size must be aligned to a vertex element", p);
        return;
    }
    // Ends are 64-bit: an end no 32-bit size can hold is out of range.
    if (offset + length > INT32_MAX) {
        RuntimeError_Printf("%s: destination offset must be a positive number", p);
        return;
    }
    UpdateBytes(b, format, offset, binary->m_pData + source, length);
}

void F_VertexUpdateBufferFromVertex(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const char* p = "vertex_update_buffer_from_vertex";
    if (argc < 3 || argc > 5) {
        RuntimeError_Printf("%s: Illegal argument count", p);
        return;
    }
    const int32_t destIndex = BufferIndex(argc, args, 0);
    VertexBuffer* dest = VertexBuffer_Get(destIndex);
    if (dest == nullptr) {
        RuntimeError_Printf("%s: destination vertex buffer index is out of range", p);
        return;
    }
    const int64_t destVertex = QBGetInt32(argc, args, 1);
    if (destVertex < 0) {
        RuntimeError_Printf("%s: destination vertex must be a positive number", p);
        return;
    }
    const int32_t sourceIndex = BufferIndex(argc, args, 2);
    VertexBuffer* source = VertexBuffer_Get(sourceIndex);
    if (source == nullptr) {
        RuntimeError_Printf("%s: source vertex buffer index is out of range", p);
        return;
    }
    // Growing the destination may move its block, which would leave the source pointer passed to
    // UpdateBytes stale if the two were one buffer.
    if (source == dest) {
        RuntimeError_Printf("%s: source and destination cannot be the same vertex buffer", p);
        return;
    }
    if (dest->frozen) {
        RuntimeError_Printf("%s: destination vertex buffer cannot be frozen", p);
        return;
    }
    if (source->frozen) {
        RuntimeError_Printf("%s: source vertex buffer cannot be frozen", p);
        return;
    }
    const VertexFormat* format = VertexFormat_Find(static_cast<uint32_t>(source->contentFormatId));
    if (format == nullptr || format->stride <= 0) {
        RuntimeError_Printf("%s: unknown source vertex buffer format", p);
        return;
    }
    const VertexFormat* destFormat = VertexFormat_Find(static_cast<uint32_t>(dest->contentFormatId));
    // A destination whose contents have no known format takes the source's, so a buffer can be
    // filled this way without ever being built. Otherwise the formats themselves are compared and
    // not their ids.
    if (destFormat == nullptr) {
        dest->contentFormatId = source->contentFormatId;
    } else if (!VertexFormat_Equal(destFormat, format)) {
        RuntimeError_Printf("%s: source and destination vertex buffers must use the same vertex format", p);
        return;
    }
    const int64_t sourceVertex = argc >= 4 ? QBGetInt32(argc, args, 3) : 0;
    if (sourceVertex < 0) {
        RuntimeError_Printf("%s: source vertex must be a positive number", p);
        return;
    }
    // Counts and positions here are in vertices, unlike the byte offsets of the update from a
    // binary buffer.
    int64_t count = argc >= 5 ? QBGetInt32(argc, args, 4) : -1;
    if (count < 0) count = source->vertexCount;
    const int64_t stride = format->stride;
    // Limited to the vertices left after sourceVertex. With 10 source vertices, sourceVertex 7 and
    // no count given, min(10, 3) = 3 vertices are copied, or 72 bytes at stride 24. A start past
    // the end gives a negative figure, raised to 0, and the call does nothing.
    const int64_t bytes = std::max<int64_t>(std::min(count * stride, (source->vertexCount - sourceVertex) * stride), 0);
    if (bytes == 0) return;
    const int64_t offset = destVertex * stride;
    if (offset + bytes > INT32_MAX) {
        RuntimeError_Printf("%s: destination vertex must be a positive number", p);
        return;
    }
    // No element alignment test is needed, as the offset and the length are both whole multiples
    // of the stride.
    UpdateBytes(dest, format, offset, source->data + sourceVertex * stride, bytes);
}

// ---------------------------------------------------------------------------
// Queries

void F_VertexGetNumber(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, 0);
    if (argc != 1) {
        RuntimeError_Printf("vertex_get_number: Illegal argument count");
        return;
    }
    const VertexBuffer* b = BufferArg(argc, args, 0);
    if (b == nullptr) {
        RuntimeError_Printf("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    // Counts completed vertices, including those already written under a builder that is still
    // open.
    Result_SetReal(result, b->vertexCount);
}

void F_VertexGetBufferSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Result_SetReal(result, -1);
    const VertexBuffer* b = BufferArg(argc, args, 0);
    if (b == nullptr) {
        RuntimeError_Printf("Vertex Buffer index is out of range");
        return;
    }
    // This is the allocated capacity in bytes, not the bytes written, so it stays level while
    // vertices are added and jumps when the block grows.
    Result_SetReal(result, b->capacity);
}

// One built-in name with its two implementations, which take the same script arguments so that
// either can stand behind the name.
struct Writer {
    const char* name;
    BuiltinFunction checked, fast;
};
// Each name must be spelled as it is registered below, since the swap goes by name; both spellings
// of colour therefore need a row. vertex_begin and vertex_end have no row and serve both sets.
const Writer kWriters[] = {
    {"vertex_position", F_VertexPosition, F_VertexFastFloat2},
    {"vertex_position_3d", F_VertexPosition3d, F_VertexFastFloat3},
    {"vertex_colour", F_VertexColour, F_VertexFastColour},
    {"vertex_color", F_VertexColour, F_VertexFastColour},
    {"vertex_argb", F_VertexArgb, F_VertexFastArgb},
    {"vertex_texcoord", F_VertexTexcoord, F_VertexFastFloat2},
    {"vertex_normal", F_VertexNormal, F_VertexFastFloat3},
    {"vertex_float1", F_VertexFloat1, F_VertexFastFloat1},
    {"vertex_float2", F_VertexFloat2, F_VertexFastFloat2},
    {"vertex_float3", F_VertexFloat3, F_VertexFastFloat3},
    {"vertex_float4", F_VertexFloat4, F_VertexFastFloat4},
    {"vertex_ubyte4", F_VertexUbyte4, F_VertexFastUbyte4},
    {"vertex_submit", F_VertexSubmit, F_VertexFastSubmit},
    {"vertex_submit_ext", F_VertexSubmitExt, F_VertexFastSubmitExt},
    {"vertex_freeze", F_VertexFreeze, F_VertexFastFreeze},
};

}  // namespace

// Registration installs the checked functions, so this belongs after it. Switch between vertices
// and not inside one: the checked writers keep their place in mask and the fast ones in cursor,
// and neither reads the other's.
void VertexBuilder_SetChecking(bool checking) {
    for (const Writer& w : kWriters) ReplaceBuiltinFunction(w.name, checking ? w.checked : w.fast);
}

// ---------------------------------------------------------------------------
// Registration

void VertexBuffer_RegisterFunctions() {
    // The number is the argument count with the buffer included, and for the writers it equals the
    // count CheckWrite expects. The two update functions pass -1 because they take three to five
    // arguments and check that themselves.
    RegisterBuiltinFunction("vertex_create_buffer", F_VertexCreateBuffer, 0);
    RegisterBuiltinFunction("vertex_create_buffer_ext", F_VertexCreateBufferExt, 1);
    RegisterBuiltinFunction("vertex_delete_buffer", F_VertexDeleteBuffer, 1);
    RegisterBuiltinFunction("vertex_begin", F_VertexBegin, 2);
    RegisterBuiltinFunction("vertex_end", F_VertexEnd, 1);
    RegisterBuiltinFunction("vertex_position", F_VertexPosition, 3);
    RegisterBuiltinFunction("vertex_position_3d", F_VertexPosition3d, 4);
    RegisterBuiltinFunction("vertex_colour", F_VertexColour, 3);
    RegisterBuiltinFunction("vertex_color", F_VertexColour, 3);
    RegisterBuiltinFunction("vertex_argb", F_VertexArgb, 2);
    RegisterBuiltinFunction("vertex_texcoord", F_VertexTexcoord, 3);
    RegisterBuiltinFunction("vertex_normal", F_VertexNormal, 4);
    RegisterBuiltinFunction("vertex_float1", F_VertexFloat1, 2);
    RegisterBuiltinFunction("vertex_float2", F_VertexFloat2, 3);
    RegisterBuiltinFunction("vertex_float3", F_VertexFloat3, 4);
    RegisterBuiltinFunction("vertex_float4", F_VertexFloat4, 5);
    RegisterBuiltinFunction("vertex_ubyte4", F_VertexUbyte4, 5);
    RegisterBuiltinFunction("vertex_submit", F_VertexSubmit, 3);
    RegisterBuiltinFunction("vertex_submit_ext", F_VertexSubmitExt, 5);
    RegisterBuiltinFunction("vertex_freeze", F_VertexFreeze, 1);
    RegisterBuiltinFunction("vertex_get_number", F_VertexGetNumber, 1);
    RegisterBuiltinFunction("vertex_get_buffer_size", F_VertexGetBufferSize, 1);
    RegisterBuiltinFunction("vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2);
    RegisterBuiltinFunction("vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4);
    RegisterBuiltinFunction("vertex_update_buffer_from_buffer", F_VertexUpdateBufferFromBuffer, -1);
    RegisterBuiltinFunction("vertex_update_buffer_from_vertex", F_VertexUpdateBufferFromVertex, -1);
}
