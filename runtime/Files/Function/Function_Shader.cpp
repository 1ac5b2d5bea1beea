// The shader built-ins, texture stages and texel sizes, and the entries
// compiled game code calls directly.
#include "Shader/Shader_Main.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_Main.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureEntry.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"

#include <vector>

namespace {

// The shader of an id argument; ids outside the table, and empty slots,
// raise "Illegal shader handle".
CShader* ShaderArgument(int argc, RValue* args, int index) {
    // The index is read through the shader reference reader, so this one helper serves the
    // built-ins that need a live shader and not just a number inside the table.
    const int32_t id = QBGetRefValue(argc, args, index, REFTYPE_SHADER, 0);
    CShader* shader = Shader_Get(id);
    // Control can come back from the error call, so null is still returned and callers must test
    // the result before using it.
    if (shader == nullptr) RuntimeError_Printf("Illegal shader handle");
    return shader;
}

// Every uniform built-in writes to the shader scripts selected last.
void PrepareUniforms() {
    // Vertices still waiting in the batch belong to the old uniform values, so they go out before
    // any value changes; without the flush they would be drawn with the new ones.
    VertexBatch_Flush();
    // In OpenGL a uniform write reaches the program that is current, so a selection that is still
    // pending has to be applied before the caller writes.
    if (Shader_ApplyNeeded()) Shader_Apply();
}

// Null stands for no shader. Setting and applying are tested separately, so choosing the shader
// that is already pending still applies it when an earlier selection was left unapplied.
void SelectShader(CShader* shader) {
    if (shader != Shader_GetPending()) Shader_SetPending(shader);
    if (Shader_ApplyNeeded()) Shader_Apply();
}

// The value -1 deselects and is tested before the table lookup, which would raise for it. It is
// also what shader_current answers when nothing is selected, so a script can save that answer and
// pass it back here later.
void F_ShaderSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (QBGetRefValue(argc, args, 0, REFTYPE_SHADER, 0) == -1) {
        SelectShader(nullptr);
        return;
    }
    // An illegal id leaves the present selection as it was.
    if (CShader* shader = ShaderArgument(argc, args, 0)) SelectShader(shader);
}

// Goes through the direct entry so that scripts and compiled code flush and deselect in the same
// way.
void F_ShaderReset(RValue&, CInstance*, CInstance*, int, RValue*) { shader_reset_Direct(); }

// Answers from the pending selection, so the id is right even before that shader has been applied.
// The id is stored as a plain number, with -1 for none.
void F_ShaderCurrent(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const CShader* pending = Shader_GetPending();
    Result_SetReal(result, pending != nullptr ? pending->id : -1);
}

// An empty slot has the name "<undefined>" and is not compiled.
void F_ShaderGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetRefValue(argc, args, 0, REFTYPE_SHADER, 0);
    // The range is checked here instead of through ShaderArgument, because an empty slot inside
    // the table is a legal argument for this built-in.
    if (id < 0 || id >= Shader_Count()) {
        RuntimeError_Printf("Illegal shader index %d", id);
        return;
    }
    // A string result does not go through the shared setters, so the old content is released by
    // hand first.
    RValue_Free(&result);
    RValue_InitString(&result, Shader_GetName(id));
}

// Answers 1 for a shader without an error text and 0 for one with an error or for an empty slot;
// an id outside the table raises. The answer is a number, not a bool value.
void F_ShaderIsCompiled(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t id = QBGetRefValue(argc, args, 0, REFTYPE_SHADER, 0);
    if (id < 0 || id >= Shader_Count()) {
        RuntimeError_Printf("Illegal shader handle");
        return;
    }
    const CShader* shader = Shader_Get(id);
    Result_SetReal(result, shader != nullptr && shader->error == nullptr ? 1.0 : 0.0);
}

// The handle is stored as a number, and the uniform setters read it back as a 32-bit integer in
// their first argument. An illegal shader leaves the result untouched.
void F_ShaderGetUniform(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CShader* shader = ShaderArgument(argc, args, 0);
    if (shader == nullptr) return;
    Result_SetReal(result, Shader_GetUniform(shader, QBGetString(argc, args, 1)));
}

void F_ShaderGetSamplerIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    CShader* shader = ShaderArgument(argc, args, 0);
    if (shader == nullptr) return;
    Result_SetReal(result, Shader_GetSamplerIndex(shader, QBGetString(argc, args, 1)));
}

// The component count follows from the arguments after the handle. With a handle, 5 and 6, argc is
// 3, count is 2 and values holds {5, 6, 0, 0}; with six values, count stays at 4 and the last two
// are ignored.
void F_ShaderSetUniformI(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    PrepareUniforms();
    const int32_t handle = QBGetInt32(argc, args, 0);
    int32_t values[4] = {0, 0, 0, 0};
    const int32_t count = argc - 1 < 4 ? argc - 1 : 4;
    for (int32_t i = 0; i < count; ++i) values[i] = QBGetInt32(argc, args, i + 1);
    Shader_SetUniformI(handle, count, values);
}

// Counts components as the integer form does, but reads them in single precision.
void F_ShaderSetUniformF(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    PrepareUniforms();
    const int32_t handle = QBGetInt32(argc, args, 0);
    float values[4] = {0, 0, 0, 0};
    const int32_t count = argc - 1 < 4 ? argc - 1 : 4;
    for (int32_t i = 0; i < count; ++i) values[i] = QBGetFloat(argc, args, i + 1);
    Shader_SetUniformF(handle, count, values);
}

// The array argument; null after raising the error for a value that is not
// an array or holds no element (or fewer than minimum).
RValueArray* ArrayArgument(int argc, RValue* args, int32_t minimum) {
    // The array is looked up at index 1, so this helper fits built-ins whose first argument is the
    // uniform handle.
    const RValue* value = QBGetArgument(argc, args, 1);
    if (KindOf(*value) != KIND_ARRAY || value->pArray == nullptr) {
        RuntimeError_Printf("Illegal argument type");
        return nullptr;
    }
    if (value->pArray->m_length < minimum) {
        RuntimeError_Printf("Illegal array count");
        return nullptr;
    }
    // The pointer is borrowed from the argument value; callers read from it and must not free it.
    return value->pArray;
}

void F_ShaderSetUniformIArray(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    PrepareUniforms();
    const int32_t handle = QBGetInt32(argc, args, 0);
    RValueArray* array = ArrayArgument(argc, args, 1);
    if (array == nullptr) return;
    // Script arrays hold tagged values, while the uniform call takes packed integers, so the
    // elements are converted into a temporary block first.
    std::vector<int32_t> values(static_cast<size_t>(array->m_length));
    // The array's storage is passed as though it were an argument list, which gives element i the
    // same conversion as an ordinary argument.
    for (int32_t i = 0; i < array->m_length; ++i) values[static_cast<size_t>(i)] = QBGetInt32(array->m_length, array->m_pArray, i);
    Shader_SetUniformIArray(handle, array->m_length, values.data());
}

void F_ShaderSetUniformFArray(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    PrepareUniforms();
    const int32_t handle = QBGetInt32(argc, args, 0);
    RValueArray* array = ArrayArgument(argc, args, 1);
    if (array == nullptr) return;
    std::vector<float> values(static_cast<size_t>(array->m_length));
    for (int32_t i = 0; i < array->m_length; ++i) values[static_cast<size_t>(i)] = QBGetFloat(array->m_length, array->m_pArray, i);
    Shader_SetUniformFArray(handle, array->m_length, values.data());
}

// The offset counts bytes and the count is in floats of four bytes each. Both are checked before
// the temporary block is sized, so a negative count never reaches the vector.
void F_ShaderSetUniformFBuffer(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    PrepareUniforms();
    const int32_t handle = QBGetInt32(argc, args, 0);
    const int32_t id = QBGetRefValue(argc, args, 1, REFTYPE_BUFFER, 0);
    const int32_t offset = QBGetInt32(argc, args, 2);
    const int32_t count = QBGetInt32(argc, args, 3);
    IBuffer* buffer = Buffer_Get(id);
    if (buffer == nullptr) {
        RuntimeError_Printf("Illegal Buffer Index %d", id);
        return;
    }
    if (offset < 0) {
        RuntimeError_Printf("Illegal Buffer Offset %d", offset);
        return;
    }
    // Offset 8 with count 3 needs 8 + 12 = 20 bytes, so a size of 20 passes and 19 raises. The sum
    // is done in 64 bits because a count of 1073741824 times 4 would not fit in 32.
    if (count <= 0 || static_cast<int64_t>(offset) + 4 * static_cast<int64_t>(count) > buffer->m_Size) {
        RuntimeError_Printf("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
        return;
    }
    std::vector<float> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        RValue value;
        // The value gets a valid kind before Peek writes to it, and is freed after each read.
        value.kind = KIND_UNDEFINED;
        buffer->Peek(offset + 4 * i, BUFFER_F32, &value);
        values[static_cast<size_t>(i)] = static_cast<float>(RValue_ToReal(&value));
        RValue_Free(&value);
    }
    Shader_SetUniformFArray(handle, count, values.data());
}

// The script passes a handle and no matrix: the values come from the current world matrix.
void F_ShaderSetUniformMatrix(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    PrepareUniforms();
    Matrix world;
    GR_GetMatrix(MATRIX_WORLD, &world);
    Shader_SetUniformMatrix(QBGetInt32(argc, args, 0), 1, world.m);
}

void F_ShaderSetUniformMatrixArray(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    PrepareUniforms();
    const int32_t handle = QBGetInt32(argc, args, 0);
    RValueArray* array = ArrayArgument(argc, args, 16);
    if (array == nullptr) return;
    // A matrix takes 16 elements, and a partial one at the end is dropped: a length of 35 gives 2
    // matrices, reads 32 elements and ignores 3.
    const int32_t matrices = array->m_length / 16;
    std::vector<float> values(static_cast<size_t>(matrices) * 16);
    for (int32_t i = 0; i < matrices * 16; ++i) values[static_cast<size_t>(i)] = QBGetFloat(array->m_length, array->m_pArray, i);
    Shader_SetUniformMatrix(handle, matrices, values.data());
}

void F_ShadersAreSupported(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, GR_ShadersSupported() ? 1.0 : 0.0);
}

// No texture, or an id whose load is still queued, binds the white texture;
// a page entry whose page is not usable leaves the stage as it is.
void F_TextureSetStage(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t stage = QBGetInt32(argc, args, 0);
    const TextureValue texture = TextureValue_Resolve(QBGetArgument(argc, args, 1));
    // Batched vertices must be drawn before the stage changes, or they would be drawn with the new
    // texture.
    VertexBatch_Flush();
    // A stage outside the range is ignored without an error.
    if (stage < 0 || stage >= kTextureStageCount) return;
    if (texture.kind == TEXTURE_VALUE_ENTRY) {
        if (!Texture_EnsureLoaded(texture.textureId)) return;
        Graphics::SetTexture(stage, Texture_GetGPUTexture(texture.textureId));
        return;
    }
    const bool usable = texture.kind == TEXTURE_VALUE_ID && Texture_EnsureLoaded(texture.textureId);
    Graphics::SetTexture(stage, usable ? Texture_GetGPUTexture(texture.textureId) : nullptr);
}

void TexelSize(RValue& result, int argc, RValue* args, bool height) {
    const TextureValue texture = TextureValue_Resolve(QBGetArgument(argc, args, 0));
    float w = 1.0f, h = 1.0f;
    // Both sizes are set again on failure, so a value written by an unsuccessful lookup cannot
    // reach the script.
    if (texture.kind == TEXTURE_VALUE_NONE || !Texture_GetTexelSize(texture.textureId, &w, &h)) w = h = 1.0f;
    Result_SetReal(result, height ? h : w);
}

void F_TextureGetTexelWidth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TexelSize(result, argc, args, false);
}

void F_TextureGetTexelHeight(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    TexelSize(result, argc, args, true);
}

}  // namespace

// Follows the same rules as F_ShaderSet, but takes a plain id with no script value to read.
void shader_set_Direct(int32_t id) {
    if (id == -1) {
        SelectShader(nullptr);
        return;
    }
    CShader* shader = Shader_Get(id);
    if (shader == nullptr) {
        RuntimeError_Printf("Illegal shader handle");
        return;
    }
    SelectShader(shader);
}

void shader_reset_Direct() {
    VertexBatch_Flush();
    SelectShader(nullptr);
}

// The caller passes pointers to separate values, while the built-in indexes one contiguous array,
// so the values are gathered first. A negative argc gives an empty vector instead of a huge size.
void shader_set_uniform_f_Direct(int argc, RValue** args) {
    std::vector<RValue> values(static_cast<size_t>(argc > 0 ? argc : 0));
    for (int i = 0; i < argc; ++i) values[static_cast<size_t>(i)] = *args[i];
    RValue result;
    result.kind = KIND_UNDEFINED;
    F_ShaderSetUniformF(result, nullptr, nullptr, argc, values.data());
}

// The last number in each row is the argument count; -1 marks a built-in with a variable count,
// which works from argc.
void Shader_InitFunctions() {
    RegisterBuiltinFunction("shader_set", &F_ShaderSet, 1);
    RegisterBuiltinFunction("shader_reset", &F_ShaderReset, 1);
    RegisterBuiltinFunction("shader_current", &F_ShaderCurrent, 0);
    RegisterBuiltinFunction("shader_get_name", &F_ShaderGetName, 1);
    RegisterBuiltinFunction("shader_is_compiled", &F_ShaderIsCompiled, 1);
    RegisterBuiltinFunction("shader_get_uniform", &F_ShaderGetUniform, 2);
    RegisterBuiltinFunction("shader_get_sampler_index", &F_ShaderGetSamplerIndex, 2);
    RegisterBuiltinFunction("shader_set_uniform_i", &F_ShaderSetUniformI, -1);
    RegisterBuiltinFunction("shader_set_uniform_f", &F_ShaderSetUniformF, -1);
    RegisterBuiltinFunction("shader_set_uniform_i_array", &F_ShaderSetUniformIArray, 2);
    RegisterBuiltinFunction("shader_set_uniform_f_array", &F_ShaderSetUniformFArray, 2);
    RegisterBuiltinFunction("shader_set_uniform_f_buffer", &F_ShaderSetUniformFBuffer, 4);
    RegisterBuiltinFunction("shader_set_uniform_matrix", &F_ShaderSetUniformMatrix, 1);
    RegisterBuiltinFunction("shader_set_uniform_matrix_array", &F_ShaderSetUniformMatrixArray, 2);
    RegisterBuiltinFunction("shaders_are_supported", &F_ShadersAreSupported, 0);
    RegisterBuiltinFunction("texture_set_stage", &F_TextureSetStage, 2);
    RegisterBuiltinFunction("texture_get_texel_width", &F_TextureGetTexelWidth, 1);
    RegisterBuiltinFunction("texture_get_texel_height", &F_TextureGetTexelHeight, 1);
}
