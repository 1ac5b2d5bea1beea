// Shaders and uniforms on the GL side: the list of linked programs (the
// generated fixed-function ones and those of shader assets), the program the
// vertex batch binds at its next flush, and what the device layer needs of
// the current shader.
#pragma once
#include <cstdint>

struct Matrix;

// The texture stage the vertex batch binds its texture to (the stage of the
// current shader's zk_BaseTexture sampler; 0 for generated programs, -1 for a
// shader without that sampler).
extern int32_t g_BaseTextureStage;
// The current user shader (-1 for none) and making another current.
int32_t Shader_GetCurrent();
void Shader_SetCurrent(int32_t shader);
// Uploads the five matrices to the current user shader's zk_Matrices.
void Shader_UploadMatrices(const Matrix* matrices);

// ---------------------------------------------------------------------------
// Linked programs.

// The engine uniforms a program may declare, in the order of its location table.
enum EngineUniform : int32_t {
    EU_MATRICES,
    EU_BASETEXTURE,
    EU_LIGHTINGENABLED,
    EU_VS_FOGENABLED,
    EU_FOGSTART,
    EU_RCPFOGRANGE,
    EU_PS_FOGENABLED,
    EU_FOGCOLOUR,
    EU_ALPHATESTENABLED,
    EU_ALPHAREFVALUE,
    EU_LIGHT_AMBIENT,
    EU_LIGHT_DIRDIR,
    EU_LIGHT_DIRCOLOUR,
    EU_LIGHT_POINTPOSRANGE,
    EU_LIGHT_POINTCOLOUR,
    EU_COUNT
};

// A sampler uniform; it sits at the index equal to its stage.
struct GLSampler {
    char* name;
    int32_t location;
    int32_t stage;
};
// A uniform scripts address by handle (its index in the table).
struct GLUniform {
    char* name;
    int32_t location;
    uint32_t glType;
    int32_t components;  // 1 to 4
    int32_t columns;     // 2 to 4 for matrices, else 1
    int32_t size;        // components x columns
    int32_t arraySize;   // GL's size
};
// An attribute the shader declares, met by a vertex format element of the
// same usage and usage index.
struct GLDeclaredAttribute {
    int32_t location;  // -1 when not active
    int32_t usage;
    int32_t usageIndex;
};

constexpr uint32_t kNoGLObject = 0xFFFFFFFFu;

struct GLProgram {
    uint32_t vertexShader, fragmentShader, program;  // kNoGLObject when absent or released
    char* vertexText;
    char* fragmentText;
    char** attributeNames;  // copies, kept for re-linking; null without
    int32_t attributeNameCount;
    GLSampler* samplers;
    int32_t samplerCount;
    int32_t attribPosition, attribNormal, attribTextureCoord, attribColour;
    GLDeclaredAttribute* attributes;
    int32_t attributeCount;
    int32_t engineUniforms[EU_COUNT];
    GLUniform* uniforms;
    int32_t uniformCount;
    int32_t matrixStamp;  // the matrix change count at the draw path's last zk_Matrices upload
};

// Compiles and links a program and appends it to the list; its index, or -1
// (with the failure's text in *errorOut when errorOut is given; the caller
// frees it with MemoryManager::Free). Attribute names, when given, build the
// declared-attribute table.
int32_t GLProgram_Create(const char* vertexText, const char* fragmentText, char** errorOut, int32_t attributeCount,
                         const char* const* attributeNames);
GLProgram* GLProgram_Get(int32_t index);
int32_t GLProgram_Count();
// glUseProgram, only when the name differs from the one bound last. Every
// program bind goes through here, so that record stays true.
void GLProgram_Use(uint32_t name);
// At every batch flush: makes the pending program current and binds it.
void GLProgram_ApplyPending();
// Requests a program (-1: no user program) for the next flush.
void GLProgram_SetPending(int32_t index);
int32_t GLProgram_GetCurrent();
// Usage of a declared attribute by its name: 1 position, 2 colour, 3 normal,
// 4 texture coordinate.
int32_t GLProgram_AttributeUsage(const char* name);

// Game end: GL objects deleted (the records keep their texts); the records freed.
void GLProgram_ReleaseAll();
void GLProgram_FreeAll();
// Graphics start: every released record compiled and linked again.
void GLProgram_RestoreAll();
// The generated fixed-function programs.
void GR_GenerateBuiltinPrograms();
void GR_ForgetBuiltinPrograms();
// A shader-program change waits for the vertex batch's next flush, which
// applies it.
bool Shader_ProgramChangePending();
void Shader_ApplyPendingProgram();
