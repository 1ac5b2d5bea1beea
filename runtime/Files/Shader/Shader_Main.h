// Shader assets: the shader table read from the data file (each shader's GL
// ES texts compiled and linked at load), the pending and current shader the
// vertex batch honours, the engine uniforms a shader receives when it becomes
// current, and the uniform setters scripts reach through handles.
#pragma once
#include <cstdint>

struct RValue;

// The shader being compiled, named by error reports raised meanwhile.
struct ShaderCompileState {
    const char* m_name;  // null while no shader is compiled
    bool m_fragment;     // the fragment shader, else the vertex shader
};
extern ShaderCompileState g_ShaderCompiling;

// One shader asset; its id is its slot in the table.
struct CShader {
    int32_t id;
    const char* name;
    int32_t type;                 // bits 0-30 of the record's type word
    const char* texts[8];         // vertex, fragment of four back ends; [0], [1] are GL ES
    const uint8_t* data[4];       // further back-end data (null without)
    uint32_t dataSize[4];
    char* error;                  // null when the shader compiled
    int32_t attributeCount;
    const char** attributeNames;  // entries null for offset 0
    int32_t program;              // index into the program list, -1 none
    int32_t baseTextureStage;     // stage of its zk_BaseTexture sampler, -1 none
    // Uniform handles (indices into the program's uniform table), -1 absent.
    int32_t uMatrices, uLightsDirection, uLightsPosRange, uLightsColour, uAmbientColour, uLightingEnabled;
};

// The light values user shaders receive when they become current, kept
// beside the light store that feeds the generated programs.
struct ShaderLightBlock {
    float direction[8][4];
    float posRange[8][4];
    float colour[8][4];
    float enable[8];    // 1 or 0
    int32_t kind[8];    // 0 directional, 1 point
    uint32_t ambient;   // alpha << 24 | blue << 16 | green << 8 | red
};
extern ShaderLightBlock g_ShaderLights;  // all zero but the ambient word, white
extern bool g_ShaderLightingEnabled;     // the lighting flag of the light built-ins

// Reads the SHDR chunk: frees the previous table and compiles every shader.
// False (with the loader's error) only for a damaged chunk; a shader that
// does not compile stays in the table with its error text.
bool Shader_Load(uint8_t* body, uint32_t size);
// Frees every shader record (programs stay in the program list).
void Shader_Free();
int32_t Shader_Count();
CShader* Shader_Get(int32_t id);
bool Shader_Exists(int32_t id);
int32_t Shader_Find(const char* name);
const char* Shader_GetName(int32_t id);  // "<undefined>" for none
// Appends the id of every shader present.
void Shader_ListIndices(int32_t* out, int32_t* count);

// The shader to use (null none); Shader_Apply makes it current.
void Shader_SetPending(CShader* shader);
CShader* Shader_GetPending();
bool Shader_ApplyNeeded();
void Shader_Apply();

int32_t Shader_GetUniform(const CShader* shader, const char* name);
int32_t Shader_GetSamplerIndex(const CShader* shader, const char* name);

// Setters on the current shader's program. They do nothing (and answer 0)
// for a negative handle or one past the table, without a current shader or
// when it has no program.
int32_t Shader_SetUniformF(int32_t handle, int32_t count, const float* values);
int32_t Shader_SetUniformI(int32_t handle, int32_t count, const int32_t* values);
int32_t Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values);
int32_t Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values);
int32_t Shader_SetUniformMatrix(int32_t handle, int32_t count, const float* values);

// Entries compiled game code calls without the built-in table.
void shader_set_Direct(int32_t id);
void shader_reset_Direct();
void shader_set_uniform_f_Direct(int argc, RValue** args);

void Shader_InitFunctions();
