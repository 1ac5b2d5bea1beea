// The vertex format built-ins: one format is built at a time between
// vertex_format_begin and vertex_format_end, which enters it in the registry
// and returns a reference to it.
#include "Graphics_API/CommonOpenGL/VertexFormat.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Base/Code_Value.h"
#include "Code/VM_ExecCompiled.h"
#include "Base/VM_ExecError.h"
#include "Code/Code_MainArray.h"
#include "Base/Function_Result.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Instance/Instance_Object.h"
#include "Sequence/Sequence_Struct.h"

namespace {

// Adds an element to the format in progress after the checks every add
// built-in makes: a format is being built and it has room for one more.
void AddElement(const char* name, int32_t type, int32_t usage) {
    // A reference, not a copy: the shift at the end must change the shared builder.
    VertexFormatBuilder& b = g_VertexFormatBuilder;
    if (b.format == nullptr) {
        RuntimeError_Printf("%s(): haven't started a new format.", name);
        return;
    }
    // nextBit starts at 1 and moves up one place per element. After the 32nd the bit is shifted
    // out and the value is 0, which serves as the full mark.
    if (b.nextBit == 0) {
        RuntimeError_Printf("%s(): Too many elements", name);
        return;
    }
    // The element gets the current bit before the shift, so each element of a format has a bit of
    // its own: 1, 2, 4 and so on.
    VertexFormat_AddElement(b.format, type, usage, b.nextBit);
    b.nextBit <<= 1;
}

void F_VertexFormatBegin(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    // Set before the checks, so the answer is -1 whether or not a format was started.
    Result_SetReal(result, -1.0);
    if (argc != 0) {
        RuntimeError_Printf("vertex_format_begin(): Illegal argument count");
        return;
    }
    // There is a single builder, so starting again here would lose the pointer to the unfinished
    // format.
    if (g_VertexFormatBuilder.format != nullptr) {
        RuntimeError_Printf("vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    // The bit must start at 1; with 0, the first add would already report too many elements.
    g_VertexFormatBuilder = {VertexFormat_New(), 1};
}

void F_VertexFormatAddPosition(RValue&, CInstance*, CInstance*, int, RValue*) {
    // The position built-ins share one usage and differ only in the number of floats, two here and
    // three in the 3D form.
    AddElement("vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
}
void F_VertexFormatAddPosition3D(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddElement("vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION);
}
void F_VertexFormatAddColour(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddElement("vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
}
void F_VertexFormatAddNormal(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddElement("vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL);
}
void F_VertexFormatAddTextcoord(RValue&, CInstance*, CInstance*, int, RValue*) {
    AddElement("vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
}

// Type and usage are checked first; with no format in progress, or 32
// elements present, it raises the errors the other add built-ins raise.
void F_VertexFormatAddCustom(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t type = QBGetInt32(argc, args, 0);
    // Not const, because two accepted codes are replaced below.
    int32_t usage = QBGetInt32(argc, args, 1);
    // The range check relies on the type constants being consecutive from FLOAT1 to UBYTE4.
    if (type < VERTEX_TYPE_FLOAT1 || type > VERTEX_TYPE_UBYTE4) {
        RuntimeError_Printf("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < VERTEX_USAGE_POSITION || usage > kVertexUsageMax) {
        RuntimeError_Printf("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Done after the range check, so 5 and 6 are accepted as input but reach AddElement as texture
    // coordinates.
    if (usage == 5 || usage == 6) usage = VERTEX_USAGE_TEXCOORD;
    AddElement("vertex_format_add_custom", type, usage);
}

void F_VertexFormatEnd(RValue& result, CInstance*, CInstance*, int, RValue*) {
    VertexFormatBuilder& b = g_VertexFormatBuilder;
    if (b.format == nullptr) {
        RuntimeError_Printf("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    // The pointer is kept locally because the next line clears the builder.
    VertexFormat* f = b.format;
    // Clearing the builder is what lets the next vertex_format_begin succeed. From here on the add
    // built-ins report that no format is started.
    b = {nullptr, 0};
    const uint32_t id = VertexFormat_Register(f);
    VertexFormat_BuildGLDescription(f);
    RValue_Free(&result);
    // The result is written by hand as a typed reference, after its old value was released; value,
    // flags and kind must all be set.
    result.v64 = RefType_Encode(REFTYPE_VERTEX_FORMAT, id);
    result.flags = 0;
    result.kind = KIND_REF;
}

void F_VertexFormatDelete(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Flushed before the format goes away, since vertices already batched may still need it to be
    // drawn.
    VertexBatch_Flush();
    VertexFormat* f = VertexFormat_Find(QBGetUint32(argc, args, 0));
    // An unknown id is ignored without an error, though the flush has already happened.
    if (f == nullptr) return;
    // Must come before the delete, because it works on the format that the delete destroys.
    VertexFormat_FreeGLDescription(f);
    VertexFormat_Delete(f);
}

// Gives every numeric field of the info structs the same last argument to SetVarReal.
void SetNumber(CObjectBase* s, const char* name, double value) { s->SetVarReal(name, value, 7); }

void F_VertexFormatGetInfo(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const auto id = static_cast<uint32_t>(QBGetRefValue(argc, args, 0, REFTYPE_VERTEX_FORMAT, 0));
    const VertexFormat* f = VertexFormat_Find(id);
    // An unknown format leaves result untouched.
    if (f == nullptr) return;
    RValue_Free(&result);
    RValue_NewStruct(&result);
    InitPlainStruct(&result);
    CObjectBase* info = result.pObj;
    SetNumber(info, "stride", f->stride);
    SetNumber(info, "num_elements", f->elementCount);
    RValue elements;
    // Sized to the element count up front, so the loop can write cells by index. A format without
    // elements gives an empty array.
    elements.pArray = Array_New(f->elementCount);
    elements.flags = 0;
    elements.kind = KIND_ARRAY;
    for (int32_t i = 0; i < f->elementCount; ++i) {
        const VertexElement& e = f->elements[i];
        RValue& cell = elements.pArray->m_pArray[i];
        // Each cell becomes a struct of its own before fields are set on it, as pObj is only
        // usable from then on.
        RValue_NewStruct(&cell);
        InitPlainStruct(&cell);
        SetNumber(cell.pObj, "usage", e.usage);
        SetNumber(cell.pObj, "type", e.type);
        // The size is worked out from the type rather than read from the element.
        SetNumber(cell.pObj, "size", VertexFormat_TypeSize(e.type));
        SetNumber(cell.pObj, "offset", e.offset);
    }
    info->SetVarValue("elements", &elements, 7);
    // Releases the local hold on the array, which must wait until the struct has been given the
    // value.
    RValue_Free(&elements);
}

}  // namespace

void VertexFormat_InitFunctions() {
    // The add built-ins are entered with 0 arguments, except the custom one, which takes type and
    // usage.
    RegisterBuiltinFunction("vertex_format_begin", &F_VertexFormatBegin, 0);
    RegisterBuiltinFunction("vertex_format_add_position", &F_VertexFormatAddPosition, 0);
    RegisterBuiltinFunction("vertex_format_add_position_3d", &F_VertexFormatAddPosition3D, 0);
    RegisterBuiltinFunction("vertex_format_add_colour", &F_VertexFormatAddColour, 0);
    // Both spellings lead to the same handler, as do textcoord and texcoord below.
    RegisterBuiltinFunction("vertex_format_add_color", &F_VertexFormatAddColour, 0);
    RegisterBuiltinFunction("vertex_format_add_normal", &F_VertexFormatAddNormal, 0);
    RegisterBuiltinFunction("vertex_format_add_textcoord", &F_VertexFormatAddTextcoord, 0);
    RegisterBuiltinFunction("vertex_format_add_texcoord", &F_VertexFormatAddTextcoord, 0);
    RegisterBuiltinFunction("vertex_format_add_custom", &F_VertexFormatAddCustom, 2);
    RegisterBuiltinFunction("vertex_format_end", &F_VertexFormatEnd, 0);
    RegisterBuiltinFunction("vertex_format_delete", &F_VertexFormatDelete, 1);
    RegisterBuiltinFunction("vertex_format_get_info", &F_VertexFormatGetInfo, 1);
}
