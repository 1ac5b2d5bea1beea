// The explicit conversions (real, bool, int64, ptr, handle_parse) and the
// small text makers (string_format, chr, ansi_char, ord).
#include "Function/Function_MathBuiltins.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Debug/Debug_Overlay.h"
#include "Function/Function_Data_Structures.h"
#include "Base/Utf8.h"
#include "Graphics/Graphics_Surface.h"
#include "Instance/Instance_Main.h"
#include "Particle/ParticleSystem.h"
#include "Tags/TagManager.h"
#include "TimeLine/TimeSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The conversions work out their value first and then fill the kind, flags and payload of the
// result cell by hand, while the text makers build a C string and hand it to RValue_SetString.
// F_HandleParse splits a textual reference into a type and an index, and gives out a reference
// only if RefType_HandleExists accepts the pair. That check sends each type to the table that owns
// it: assets by name lookup, data structures through F_DsExists, and the others mostly by
// comparing the index with a bound.
constexpr uint32_t kFamilyMask = 0xFF000000u;
constexpr uint32_t kAssetFamily = 0x01000000u;
constexpr uint32_t kDataStructureFamily = 0x02000000u;

// ds_exists's kind number for a data-structure reference type; 0 for a bit
// pattern no kind uses.
double DataStructureKind(uint32_t type) {
    switch (type) {
    case static_cast<uint32_t>(REFTYPE_DS_MAP): return 1.0;
    case static_cast<uint32_t>(REFTYPE_DS_LIST): return 2.0;
    case static_cast<uint32_t>(REFTYPE_DS_STACK): return 3.0;
    case static_cast<uint32_t>(REFTYPE_DS_QUEUE): return 4.0;
    case static_cast<uint32_t>(REFTYPE_DS_GRID): return 5.0;
    case static_cast<uint32_t>(REFTYPE_DS_PRIORITY): return 6.0;
    default: return 0.0;
    }
}

// Calls the built-in the way a script would, with two argument cells: the encoded reference and
// the kind number. This leaves the lookup itself to F_DsExists.
bool DataStructureExists(uint32_t type, int32_t index) {
    RValue call[2];
    call[0].kind = KIND_REF;
    call[0].flags = 0;
    call[0].v64 = RefType_Encode(static_cast<int32_t>(type), static_cast<uint32_t>(index));
    call[1].kind = KIND_NUMBER;
    call[1].flags = 0;
    call[1].val = DataStructureKind(type);
    RValue answer;
    answer.kind = KIND_NUMBER;
    answer.flags = 0;
    // Starts as 0.0, so the answer reads as "no" unless the call stores something else.
    answer.val = 0.0;
    F_DsExists(answer, nullptr, nullptr, 2, call);
    // Tests the raw 64 bits instead of a particular field, so a non-zero answer counts whether it
    // is stored as a double or as an integer: 1.0 has non-zero bits and 0.0 has none.
    return answer.v64 != 0;
}

}  // namespace

bool RefType_HandleExists(uint32_t type, int32_t index) {
    // Types outside the families from 0x01 to 0x08 in the top byte have no table to ask, so
    // 0x09000000, for example, passes at once.
    if (type < 0x01000000u || type > 0x08FFFFFFu) return true;
    switch (type & kFamilyMask) {
    case kAssetFamily:
        // The low 24 bits are the asset type: 0x01000005 asks for the name of asset number index
        // of type 5, and a null name means that there is none.
        return Asset_GetName(index, static_cast<int>(type & ~kFamilyMask)) != nullptr;
    case kDataStructureFamily:
        return DataStructureExists(type, index);
    default:
        // The remaining families are told apart by the whole type value, not just the top byte, so
        // they go on to the second switch.
        break;
    }
    switch (type) {
    // This case and its neighbours compare with a bound, so true means that the index lies under
    // it, not that the entry is still in use.
    case static_cast<uint32_t>(REFTYPE_INSTANCE): return index < Instance_NextId;
    case static_cast<uint32_t>(REFTYPE_DBGREF): return index < DebugRef_TableCapacity;
    case static_cast<uint32_t>(REFTYPE_PARTICLE_SYSTEM_INSTANCE): return index < ParticleSystem_Count();
    case static_cast<uint32_t>(REFTYPE_PARTICLE_TYPE): return index < ParticleType_Count();
    case static_cast<uint32_t>(REFTYPE_BUFFER): return index < Buffer_TableSize;
    case static_cast<uint32_t>(REFTYPE_VERTEX_BUFFER): return index < VertexBuffer_TableSize;
    case static_cast<uint32_t>(REFTYPE_VERTEX_FORMAT):
        // A format's index is its id: the format bit over the count it took.
        if (index >= 0x1000000 && index < 0x2000000) return (index & 0xFFFFFF) < VertexFormat_Count;
        // An index without the format bit is compared as it stands. With the bit, 0x1000003 is
        // first reduced to 3.
        return index < VertexFormat_Count;
    case static_cast<uint32_t>(REFTYPE_SURFACE): return index < Surface_NextId;
    // Asks the owner about this one index instead of comparing it with a bound.
    case static_cast<uint32_t>(REFTYPE_TIME_SOURCE): return TimeSource_Exists(index);
    default: return true;  // particle emitters, layers and unused type ids
    }
}

// Conversions.

void F_Real(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* value = QBGetArgument(argc, args, 0);
    // A cell that already holds a number is taken directly; other kinds go through RValue_ToReal.
    // The value is read before any field of the result is written.
    double d = KindOf(*value) == KIND_NUMBER ? value->val : RValue_ToReal(value);
    result.kind = KIND_NUMBER;
    result.flags = 0;
    result.val = d;
}

void F_Bool(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    bool b = RValue_ToBool(QBGetArgument(argc, args, 0));
    result.kind = KIND_BOOL;
    result.flags = 0;
    // A boolean keeps its truth in the double field as 1.0 or 0.0, with only the kind setting it
    // apart from a number.
    result.val = b ? 1.0 : 0.0;
}

void F_Int64(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int64_t v = RValue_ToInt64(QBGetArgument(argc, args, 0));
    result.kind = KIND_INT64;
    result.flags = 0;
    // Stored as an integer, not as a double, so values beyond 2^53 keep all their digits.
    result.v64 = v;
}

void F_Ptr(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    void* p = RValue_ToPtr(QBGetArgument(argc, args, 0));
    result.kind = KIND_PTR;
    result.flags = 0;
    // Clears all 64 bits first, so that no old bits remain beside the pointer where pointers are
    // narrower than that.
    result.v64 = 0;
    result.ptr = p;
}

void F_HandleParse(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The text form of a reference: "ref <type name> <index>".
    const char* text = QBGetString(argc, args, 0);
    // Every early return in this function leaves the result as the caller passed it in, so the
    // caller's initial value is what a failed parse yields.
    if (std::strncmp(text, "ref ", 4) != 0) return;
    std::string rest(text + 4);
    // The type name ends at the first space and the index at the next one, so "ref thing 12 more"
    // gives the name "thing" and the index text "12". Without a space after the name there is no
    // index, and the parse stops.
    size_t nameEnd = rest.find(' ');
    if (nameEnd == std::string::npos) return;
    std::string name = rest.substr(0, nameEnd);
    std::string indexText = rest.substr(nameEnd + 1);
    size_t indexEnd = indexText.find(' ');
    if (indexEnd != std::string::npos) indexText.resize(indexEnd);

    int32_t type = RefType_FromName(name.c_str());
    // As atoi reads it: leading space, a sign and decimal digits, low 32 bits.
    int32_t index = static_cast<int32_t>(std::strtol(indexText.c_str(), nullptr, 10));
    // Checked before the result is touched, so a reference that fails the check is never half
    // written.
    if (!RefType_HandleExists(static_cast<uint32_t>(type), index)) return;
    result.kind = KIND_REF;
    result.flags = 0;
    result.v64 = RefType_Encode(type, static_cast<uint32_t>(index));
}

// Text makers.

void F_StringFormat(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A string in first place is returned as it is, and the width and decimals are not read.
    if (argc > 0 && args[0].kind == KIND_STRING) {
        RValue_SetString(&result, QBGetString(argc, args, 0));
        return;
    }
    double x = QBGetReal(argc, args, 0);
    int32_t total = QBGetInt32(argc, args, 1);
    int32_t decimals = QBGetInt32(argc, args, 2);
    // Texts longer than the buffer are cut; width and precision are bounded
    // by it so that neither overflows.
    char text[1024];
    constexpr int64_t kLimit = static_cast<int64_t>(sizeof text) - 1;
    int64_t precision = std::max(decimals, 0);
    // total counts the places before the decimal point, so the decimals and the point are added to
    // get the printf field width: 3.14159 with total 3 and decimals 2 gives 3 + 2 + 1 = 6, printed
    // as "3.14" after two spaces. Negative counts act as 0, and without decimals no place is added
    // for the point. The sum is 64-bit because two large int32 values could overflow.
    int64_t width = static_cast<int64_t>(std::max(total, 0)) + precision + (decimals > 0 ? 1 : 0);
    std::snprintf(text, sizeof text, "%*.*f", static_cast<int>(std::min(width, kLimit)),
                  static_cast<int>(std::min(precision, kLimit)), x);
    RValue_SetString(&result, text);
}

void F_Chr(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    uint32_t code = static_cast<uint32_t>(QBGetInt32(argc, args, 0));
    // Room for the four bytes of the longest UTF-8 sequence and the terminator. UTF8_Encode moves
    // end past what it wrote, which is where the terminator goes.
    char text[5];
    char* end = text;
    UTF8_Encode(&end, code);
    *end = '\0';
    RValue_SetString(&result, text);
}

void F_AnsiChar(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t code = QBGetInt32(argc, args, 0);
    // Only the low eight bits count: 321 becomes 65, "A", and 256 becomes 0, an empty string. The
    // byte is stored raw, so from 128 up it is not valid UTF-8 on its own, unlike the text from
    // F_Chr.
    char text[2] = {static_cast<char>(static_cast<uint8_t>(code)), '\0'};
    RValue_SetString(&result, text);
}

void F_Ord(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const char* text = QBGetString(argc, args, 0);
    result.kind = KIND_NUMBER;
    result.flags = 0;
    // Decodes one code point from the start of the text, so a multi-byte character gives its full
    // code rather than its first byte. Only the local pointer is passed for advancing; the string
    // stays unchanged.
    result.val = static_cast<double>(UTF8_Decode(&text));
}
