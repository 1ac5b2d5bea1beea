// The matrix built-ins (the three matrices of the store, builders, products,
// the script-side matrix stack), flushing, and the light built-ins; the GPU
// state built-ins are in Function_MatrixGPU.cpp and this file's registrar
// enters both.
//
// Sections: matrix arguments; matrices; matrix stack; flushing; lights;
// registration.
#include "Function/Function_Matrix.h"

#include "Code/Code_Function.h"
#include "Code/Code_FunctionArgs.h"
#include "Code/Code_MainArray.h"
#include "Code/Code_MainConvert.h"
#include "Base/Code_Value.h"
#include "Base/VM_ExecError.h"
#include "Base/Function_Result.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Run/Run_Registrars.h"
#include "Debug/Debug_Link.h"
#include "Base/GameFile.h"
#include "Shader/Shader_Main.h"

#include <cmath>
#include <initializer_list>

// ---------------------------------------------------------------------------
// Matrix arguments

namespace {

// True only for an argument that was passed, is an array and has a non-null pArray. The bound is
// tested first, so args is not read past argc. ArrayLength and ReadMatrix follow the pointer
// without a test, so callers must get true here before using them.
bool IsArray(int argc, RValue* args, int index) {
    return index < argc && KindOf(args[index]) == KIND_ARRAY && args[index].pArray != nullptr;
}
int32_t ArrayLength(RValue* args, int index) { return args[index].pArray->m_length; }

// The first 16 elements of an array argument as floats.
Matrix ReadMatrix(RValue* args, int index) {
    // Reads 16 elements without looking at the length, so the caller must have checked that the
    // array holds that many. Elements are converted to real and narrowed to float.
    Matrix m;
    const RValueArray* a = args[index].pArray;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(RValue_ToReal(&a->m_pArray[i]));
    return m;
}

// Returns the matrix as a real array of 16 in the same flat order that ReadMatrix takes, so the
// result of one built-in can be passed straight to another.
void SetMatrixResult(RValue& result, const Matrix& m) {
    double v[16];
    for (int i = 0; i < 16; ++i) v[i] = m.m[i];
    RValue_CreateRealArray(&result, 16, v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Matrices

Matrix Matrix_Build(float x, float y, float z, float xrot, float yrot, float zrot, float xs, float ys, float zs) {
    // Minus pi / 180: turns degrees into radians and reverses the sense of rotation. With zrot 90
    // and scales of 1, sz is -1 and cz about 0, so F_MatrixTransformVertex takes (1, 0, 0) to
    // about (0, -1, 0).
    const float k = -0.017453292f;
    const float sx = std::sin(xrot * k), cx = std::cos(xrot * k);
    const float sy = std::sin(yrot * k), cy = std::cos(yrot * k);
    const float sz = std::sin(zrot * k), cz = std::cos(zrot * k);
    // Elements 0, 4 and 8 build the output x and carry xs; ys and zs do the same for y and z.
    // Scaling therefore acts after the rotation, and the translation in elements 12 to 14 is not
    // scaled. With zrot 90 and xs 2, the point (0, 1, 0) lands at about (2, 0, 0), whatever ys is.
    return Matrix{{xs * (cy * cz - sx * sy * sz), ys * (cy * sz + sx * sy * cz), -zs * cx * sy, 0.0f,
                   -xs * cx * sz, ys * cx * cz, zs * sx, 0.0f,
                   xs * (sy * cz + sx * cy * sz), ys * (sy * sz - sx * cy * cz), zs * cx * cy, 0.0f,
                   x, y, z, 1.0f}};
}

namespace {

void F_MatrixGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t kind = QBGetInt32(argc, args, 0);
    // The test treats MATRIX_VIEW and MATRIX_WORLD as the lowest and highest kinds, with the
    // projection between them. A refused kind returns before result is written.
    if (kind < MATRIX_VIEW || kind > MATRIX_WORLD) {
        RuntimeError_Printf("Illegal matrix type");
        return;
    }
    Matrix m;
    GR_GetMatrix(kind, &m);
    SetMatrixResult(result, m);
}

void F_MatrixSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t kind = QBGetInt32(argc, args, 0);
    if (kind < MATRIX_VIEW || kind > MATRIX_WORLD) {
        RuntimeError_Printf("Illegal matrix type");
        return;
    }
    // The array test has to come before the length test, which follows the array pointer. Nothing
    // in the store has changed by the time any of these checks refuses the call.
    if (!IsArray(argc, args, 1)) {
        RuntimeError_Printf("Illegal argument type, expecting matrix");
        return;
    }
    if (ArrayLength(args, 1) != 16) {
        RuntimeError_Printf("Illegal matrix");
        return;
    }
    const Matrix m = ReadMatrix(args, 1);
    // The world matrix takes no part in the view rectangle, so this branch returns before the view
    // update below.
    if (kind == MATRIX_WORLD) {
        GR_FlagViewChanged();
        GR_SetMatrix(MATRIX_WORLD, m);
        return;
    }
    GR_SetMatrix(kind, m);
    // Read after GR_SetMatrix, so a projection set by this very call is the one used. It is a
    // copy, so the sign change below leaves the stored projection alone. Elements 1, 5, 9 and 13
    // produce the output y, so negating them mirrors the picture vertically. That is done only
    // when the view is being set; a new projection is used as passed.
    Matrix projection = g_Matrices[MATRIX_PROJECTION];
    // Drawing to the back buffer: the projection set for it carries the
    // vertical flip, which the view rectangle must not.
    if (kind == MATRIX_VIEW && g_Graphics.verticalFlip != -1)
        for (int i : {1, 5, 9, 13}) projection.m[i] = -projection.m[i];
    // Both matrices are needed whichever one was set, so the other comes from the store as it
    // stands.
    GR_UpdateViewFromMatrices(g_Matrices[MATRIX_VIEW], projection, nullptr, nullptr);
}

void F_MatrixBuildIdentity(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Matrix m;
    Matrix_Identity(&m);
    SetMatrixResult(result, m);
}

void F_MatrixBuild(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Exactly nine arguments are required: position, angles in degrees, then scales, in the
    // parameter order of Matrix_Build.
    if (argc != 9) {
        RuntimeError_Printf("Illegal argument count or type");
        return;
    }
    float a[9];
    for (int i = 0; i < 9; ++i) a[i] = QBGetFloat(argc, args, i);
    SetMatrixResult(result, Matrix_Build(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]));
}

void F_MatrixBuildLookat(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    float a[9];
    for (int i = 0; i < 9; ++i) a[i] = QBGetFloat(argc, args, i);
    Matrix m;
    // The nine values go in as three vectors of three floats, starting at arguments 0, 3 and 6.
    Matrix_BuildLookAt(&m, a, a + 3, a + 6);
    SetMatrixResult(result, m);
}

void F_MatrixBuildProjectionOrtho(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Matrix m;
    Matrix_BuildProjectionOrtho(&m, QBGetFloat(argc, args, 0), QBGetFloat(argc, args, 1), QBGetFloat(argc, args, 2),
                                QBGetFloat(argc, args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixBuildProjectionPerspective(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const float w = QBGetFloat(argc, args, 0), h = QBGetFloat(argc, args, 1);
    // A perspective matrix divides by the width and the height, so zero is refused before anything
    // is built, and result stays unwritten.
    if (w == 0.0f || h == 0.0f) {
        RuntimeError_Printf("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    Matrix m;
    Matrix_BuildProjectionPerspective(&m, w, h, QBGetFloat(argc, args, 2), QBGetFloat(argc, args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixBuildProjectionPerspectiveFov(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const float fov = QBGetFloat(argc, args, 0), aspect = QBGetFloat(argc, args, 1);
    // A zero angle has a zero tangent, and the projection divides by the tangent and the aspect,
    // so both are refused here.
    if (fov == 0.0f || aspect == 0.0f) {
        RuntimeError_Printf("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    Matrix m;
    // The script gives degrees and the builder takes radians: 60 becomes about 1.047. The sign is
    // kept, unlike in Matrix_Build.
    Matrix_BuildProjectionPerspectiveFov(&m, fov * 0.017453292f, aspect, QBGetFloat(argc, args, 2),
                                         QBGetFloat(argc, args, 3));
    SetMatrixResult(result, m);
}

void F_MatrixMultiply(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 2) {
        RuntimeError_Printf("Illegal argument count expected 2 got %d", argc);
        return;
    }
    if (!IsArray(argc, args, 0) || !IsArray(argc, args, 1)) {
        RuntimeError_Printf("Illegal argument type expected array");
        return;
    }
    // The length must be exactly 16 here, while F_MatrixTransformVertex also takes longer arrays.
    if (ArrayLength(args, 0) != 16 || ArrayLength(args, 1) != 16) {
        RuntimeError_Printf("Illegal matrix expected array with 16 elements");
        return;
    }
    // Both arrays are read into separate matrices before the product, so the same array may be
    // passed twice. The factors keep the order of the arguments, which matters because matrix
    // products do not commute.
    SetMatrixResult(result, Matrix_MultiplyValue(ReadMatrix(args, 0), ReadMatrix(args, 1)));
}

// An array shorter than 16 is refused like every other matrix argument.
void F_MatrixTransformVertex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!IsArray(argc, args, 0)) {
        RuntimeError_Printf("Illegal argument type");
        return;
    }
    // Elements past the sixteenth are accepted and ignored, since ReadMatrix stops there.
    if (ArrayLength(args, 0) < 16) {
        RuntimeError_Printf("Illegal matrix");
        return;
    }
    const Matrix m = ReadMatrix(args, 0);
    const float x = QBGetFloat(argc, args, 1), y = QBGetFloat(argc, args, 2), z = QBGetFloat(argc, args, 3);
    // Without a fifth argument the point counts as having w = 1, so the translation applies in
    // full. Three values come back and there is no division by w. An identity matrix with 10 in
    // element 12 takes (1, 2, 3) to (11, 2, 3).
    if (argc <= 4) {
        const double v[3] = {m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12],
                             m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13],
                             m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14]};
        RValue_CreateRealArray(&result, 3, v);
        return;
    }
    const float w = QBGetFloat(argc, args, 4);
    // Here the translation is weighted by w, and the transformed w is returned as the fourth
    // value. With w = 0 the translation drops out: the matrix from the example above leaves (1, 2,
    // 3, 0) unchanged.
    const double v[4] = {m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12] * w,
                         m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13] * w,
                         m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14] * w,
                         m.m[3] * x + m.m[7] * y + m.m[11] * z + m.m[15] * w};
    RValue_CreateRealArray(&result, 4, v);
}

// ---------------------------------------------------------------------------
// Matrix stack

constexpr int32_t kMatrixStackTop = 50;

// depth is the index of the current top, not a count of matrices. Entry 0 is the base and is there
// even when the stack is empty, so 50 pushes need 51 entries. The depth must stay between 0 and
// kMatrixStackTop.
struct MatrixStack {
    Matrix entries[kMatrixStackTop + 1];
    int32_t depth = 0;
};
MatrixStack g_MatrixStack;

void ClearMatrixStack() {
    // Resetting the base is enough: entries above depth keep old values, but a push overwrites an
    // entry before it can become the top.
    g_MatrixStack.depth = 0;
    Matrix_Identity(&g_MatrixStack.entries[0]);
}

// The argument is checked before the depth counts up, so a refused push
// leaves the stack as it was.
void F_MatrixStackPush(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    MatrixStack& s = g_MatrixStack;
    // A push at depth 49 still fits and fills entry 50, the last one; at depth 50 the next entry
    // would lie outside the array.
    if (s.depth >= kMatrixStackTop) {
        RuntimeError_Printf("matrix_stack_push() - stack is full");
        return;
    }
    // Without an argument this copy is pushed unchanged, which lets a script save the top and
    // return to it with a pop.
    Matrix top = s.entries[s.depth];
    if (argc >= 1) {
        if (!IsArray(argc, args, 0)) {
            RuntimeError_Printf("matrix_stack_push() - argument must be matrix");
            return;
        }
        if (ArrayLength(args, 0) != 16) {
            RuntimeError_Printf("matrix_stack_push() - matrix not valid");
            return;
        }
        // The argument is the first factor and the old top the second, so the new entry already
        // contains the matrices beneath it. Swapping the two would change what nested pushes
        // produce.
        top = Matrix_MultiplyValue(ReadMatrix(args, 0), top);
    }
    s.entries[++s.depth] = top;
}

void F_MatrixStackPop(RValue&, CInstance*, CInstance*, int, RValue*) {
    MatrixStack& s = g_MatrixStack;
    // Popping an empty stack raises no error but resets the base to identity, which also discards
    // a matrix that matrix_stack_set put there. A pop from depth 1 only uncovers the base and
    // keeps it.
    if (s.depth > 0) --s.depth;
    else ClearMatrixStack();
}

void F_MatrixStackSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 1 || !IsArray(argc, args, 0)) {
        RuntimeError_Printf("matrix_stack_set() - expects matrix");
        return;
    }
    if (ArrayLength(args, 0) != 16) {
        RuntimeError_Printf("matrix_stack_set() - Illegal matrix");
        return;
    }
    // Overwrites the top without multiplying and without changing the depth. At depth 0 this
    // replaces the base, which later pushes with an argument are then multiplied by.
    g_MatrixStack.entries[g_MatrixStack.depth] = ReadMatrix(args, 0);
}

void F_MatrixStackClear(RValue&, CInstance*, CInstance*, int, RValue*) { ClearMatrixStack(); }

void F_MatrixStackTop(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Valid at depth 0 too, where it returns the base.
    SetMatrixResult(result, g_MatrixStack.entries[g_MatrixStack.depth]);
}

void F_MatrixStackIsEmpty(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // Empty means depth 0, even if matrix_stack_set has put something other than identity in the
    // base. The answer is a real 1 or 0, not a bool.
    Result_SetReal(result, g_MatrixStack.depth == 0 ? 1.0 : 0.0);
}

// ---------------------------------------------------------------------------
// Flushing

void F_DrawFlush(RValue& result, CInstance*, CInstance*, int, RValue*) {
    VertexBatch_Flush();
    Result_SetReal(result, 0.0);
}

void F_DrawTextureFlush(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The batch goes out before the textures are flushed, because vertices still waiting in it may
    // draw with them.
    VertexBatch_Flush();
    Texture_FlushAll(0);
    if (g_DebuggerEventsOff == 0) Debug_PostMessage(4, "Flushed all textures");
    Result_SetReal(result, 0.0);
}

// ---------------------------------------------------------------------------
// Lights

bool LightIndexOk(int32_t index) {
    // The index selects a slot in the arrays of g_ShaderLights, so callers must test it before
    // writing. The error is raised here, and a caller only has to return on false.
    if (index >= 0 && index <= 7) return true;
    RuntimeError_Printf("Light index out of range - must be between 0 and 7 (inclusive)");
    return false;
}

void SetLightColour(int32_t index, uint32_t colour) {
    // Takes the colour apart from the lowest byte up, scaling each byte to 0..1: 0x0080FF gives
    // 1.0, about 0.502 and 0. The top byte of the argument is ignored and the fourth component is
    // fixed at 1.
    float* c = g_ShaderLights.colour[index];
    c[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    c[1] = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
    c[2] = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
    c[3] = 1.0f;
}

void Set4(float* out, float a, float b, float c, float d) {
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

void F_DrawSetLighting(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // The setting is kept in the global, which draw_get_lighting reads back, and also handed to
    // the graphics layer; the two must change together.
    g_ShaderLightingEnabled = QBGetBool(argc, args, 0);
    GR_SetLighting(g_ShaderLightingEnabled);
}

void F_DrawGetLighting(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_ShaderLightingEnabled ? 1.0 : 0.0);
}

void F_DrawLightDefineAmbient(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 0));
    g_ShaderLights.ambient = colour;
    GR_SetAmbientLight(colour);
}

void F_DrawLightGetAmbient(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Result_SetReal(result, g_ShaderLights.ambient);
}

void F_DrawLightDefineDirection(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = QBGetInt32(argc, args, 0);
    const float dx = QBGetFloat(argc, args, 1), dy = QBGetFloat(argc, args, 2), dz = QBGetFloat(argc, args, 3);
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 4));
    // The arguments are converted before this test, but no light state has been written yet, so a
    // bad index leaves the lights as they were.
    if (!LightIndexOk(index)) return;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float nx = dx / length, ny = dy / length, nz = dz / length;
    ShaderLightBlock& l = g_ShaderLights;
    // The shader block holds the reversed unit vector, while GR_DefineDirectionalLight below
    // receives it as given. For (3, 0, 4) the length is 5, so the z stored here is -0.8 and the z
    // passed on is 0.8.
    Set4(l.direction[index], -nx, -ny, -nz, 1.0f);
    // Clears the position and range that an earlier point light may have left in this slot.
    Set4(l.posRange[index], 0.0f, 0.0f, 0.0f, 0.0f);
    SetLightColour(index, colour);
    // Kind 0 marks a directional light and 1 a point light; F_DrawLightGet picks the array to
    // report by it.
    l.kind[index] = 0;
    // The top byte is forced to 255, which matches the fixed fourth component written by
    // SetLightColour.
    GR_DefineDirectionalLight(index, colour | 0xFF000000u, nx, ny, nz);
}

void F_DrawLightDefinePoint(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = QBGetInt32(argc, args, 0);
    const float x = QBGetFloat(argc, args, 1), y = QBGetFloat(argc, args, 2), z = QBGetFloat(argc, args, 3);
    const float range = QBGetFloat(argc, args, 4);
    const auto colour = static_cast<uint32_t>(QBGetInt32(argc, args, 5));
    if (!LightIndexOk(index)) return;
    ShaderLightBlock& l = g_ShaderLights;
    Set4(l.posRange[index], x, y, z, range);
    // The reverse of the directional case: the slot may have held a direction, which must not
    // outlive the change of kind.
    Set4(l.direction[index], 0.0f, 0.0f, 0.0f, 0.0f);
    SetLightColour(index, colour);
    l.kind[index] = 1;
    GR_DefinePointLight(index, colour | 0xFF000000u, x, y, z, range);
}

void F_DrawLightEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int32_t index = QBGetInt32(argc, args, 0);
    const bool enable = QBGetBool(argc, args, 1);
    if (!LightIndexOk(index)) return;
    // Neither define built-in touches this flag, so a light can be redefined without being
    // switched on or off. It is stored as a float, and draw_light_get returns it as its first
    // value.
    g_ShaderLights.enable[index] = enable ? 1.0f : 0.0f;
    GR_EnableLight(index, enable);
}

void F_DrawLightGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 1) {
        RuntimeError_Printf("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    const int32_t index = QBGetInt32(argc, args, 0);
    if (index >= 8 || index < 0) {
        RuntimeError_Printf("draw_light_get() - light index out of range");
        return;
    }
    const ShaderLightBlock& l = g_ShaderLights;
    // A point light reports its position and range. A directional light reports the vector as
    // stored, so a script gets back the reversed unit direction, followed by 1, rather than the
    // values it passed in.
    const float* v = l.kind[index] == 1 ? l.posRange[index] : l.direction[index];
    const float* c = l.colour[index];
    auto byte = [](float f) { return static_cast<uint32_t>(static_cast<int32_t>(f * 255.0f)) & 0xFF; };
    // Packs the bytes in the order SetLightColour took them apart. The fourth component of a
    // defined light is 1, so the top byte reads 255: a light defined with 0x0000FF comes back as
    // 0xFF0000FF. Keeping the value unsigned makes the returned number positive.
    const uint32_t colour = byte(c[3]) << 24 | byte(c[2]) << 16 | byte(c[1]) << 8 | byte(c[0]);
    // Order of the seven values: enabled, kind, the four vector components, colour. Scripts pick
    // them by index, so the order must stay.
    const double out[7] = {l.enable[index], static_cast<double>(l.kind[index]), v[0], v[1], v[2], v[3],
                           static_cast<double>(colour)};
    RValue_CreateRealArray(&result, 7, out);
}

}  // namespace

// ---------------------------------------------------------------------------
// Registration

void Matrix_InitFunctions() {
    // Gives the base entry its identity matrix before any of the stack built-ins can be called.
    ClearMatrixStack();
    RegisterBuiltinFunction("matrix_get", F_MatrixGet, 1);
    RegisterBuiltinFunction("matrix_set", F_MatrixSet, 2);
    RegisterBuiltinFunction("matrix_build_identity", F_MatrixBuildIdentity, 0);
    RegisterBuiltinFunction("matrix_build", F_MatrixBuild, 9);
    RegisterBuiltinFunction("matrix_build_lookat", F_MatrixBuildLookat, 9);
    RegisterBuiltinFunction("matrix_build_projection_ortho", F_MatrixBuildProjectionOrtho, 4);
    RegisterBuiltinFunction("matrix_build_projection_perspective", F_MatrixBuildProjectionPerspective, 4);
    RegisterBuiltinFunction("matrix_build_projection_perspective_fov", F_MatrixBuildProjectionPerspectiveFov, 4);
    RegisterBuiltinFunction("matrix_multiply", F_MatrixMultiply, 2);
    // Registered with 4, although the body also reads a fifth argument, w, when argc is above 4.
    RegisterBuiltinFunction("matrix_transform_vertex", F_MatrixTransformVertex, 4);
    RegisterBuiltinFunction("draw_flush", F_DrawFlush, 0);
    RegisterBuiltinFunction("draw_texture_flush", F_DrawTextureFlush, 0);
    // Registered with 0, because the matrix to multiply by is optional.
    RegisterBuiltinFunction("matrix_stack_push", F_MatrixStackPush, 0);
    RegisterBuiltinFunction("matrix_stack_pop", F_MatrixStackPop, 0);
    RegisterBuiltinFunction("matrix_stack_set", F_MatrixStackSet, 1);
    RegisterBuiltinFunction("matrix_stack_clear", F_MatrixStackClear, 0);
    RegisterBuiltinFunction("matrix_stack_top", F_MatrixStackTop, 0);
    RegisterBuiltinFunction("matrix_stack_is_empty", F_MatrixStackIsEmpty, 0);
    GPUState_RegisterFunctions();
    RegisterBuiltinFunction("draw_set_lighting", F_DrawSetLighting, 1);
    RegisterBuiltinFunction("draw_get_lighting", F_DrawGetLighting, 0);
    RegisterBuiltinFunction("draw_light_define_ambient", F_DrawLightDefineAmbient, 1);
    RegisterBuiltinFunction("draw_light_get_ambient", F_DrawLightGetAmbient, 0);
    RegisterBuiltinFunction("draw_light_define_direction", F_DrawLightDefineDirection, 5);
    RegisterBuiltinFunction("draw_light_define_point", F_DrawLightDefinePoint, 6);
    RegisterBuiltinFunction("draw_light_enable", F_DrawLightEnable, 2);
    RegisterBuiltinFunction("draw_light_get", F_DrawLightGet, 1);
}
