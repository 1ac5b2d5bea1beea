// Shader assets and uniforms.
//
// Sections: the table and the SHDR reader; pending and current shader;
// uniforms and their setters.
#include "Shader/Shader_Main.h"

#include "Base/VM_ExecError.h"
#include "Base/Debug_AssetUse.h"
#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "MemoryManager.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormLayout.h"
#include "Base/Runner_FormView.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Names the shader being compiled. Compile sets it just before the program is created and clears
// it straight after, so outside a compile the name is null.
ShaderCompileState g_ShaderCompiling = {nullptr, false};
// Follows the current shader: Shader_Apply sets it to the stage of the shader's base sampler, or 0
// when no shader is active. It is -1 for a shader without that sampler.
int32_t g_BaseTextureStage = 0;
// Read by Shader_Apply each time a shader is applied. The ambient default has all four bytes at
// 255, which reaches the shader as 1.0 in each component.
ShaderLightBlock g_ShaderLights = {{}, {}, {}, {}, {}, 0xFFFFFFFFu};
bool g_ShaderLightingEnabled = false;

namespace {

using namespace FormLayout;
using FormView::CountFits;
using FormView::U32;

// Pending is what was last asked for, current is what Shader_Apply last made active, and
// applyNeeded tells whether the two differ. The table owns its shaders, and a slot may be null
// where the file has no record for that id.
struct ShaderState {
    CShader** slots = nullptr;
    int32_t count = 0;
    CShader* pending = nullptr;
    CShader* current = nullptr;
    bool applyNeeded = false;
};
ShaderState s_shaders;

// Frees the error text, the array of attribute names and the record itself. The attribute strings
// are not freed one by one, and the back-end data is left alone because it points into the loaded
// game file.
void FreeShader(CShader* s) {
    MemoryManager::Free(s->error);
    MemoryManager::Free(s->attributeNames);
    MemoryManager::Free(s);
}

// Gives the error field text of its own on the heap, terminator included, because FreeShader hands
// that field to the memory manager and a string literal must not go there.
char* CopyText(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

// ---------------------------------------------------------------------------
// The table and the SHDR reader

void Compile(CShader* s) {
    g_ShaderCompiling = {s->name, false};
    if (!GR_ShadersSupported() || !g_Graphics.ready) {
        LogConsole.Output("NOGL2!!! Shader_Load\n");
    } else {
        s->program = GLProgram_Create(s->texts[0], s->texts[1], &s->error, s->attributeCount, s->attributeNames);
    }
    g_ShaderCompiling = {nullptr, false};
    if (s->program >= 0) {
        // This one is a texture stage; the handles that follow are indices into the program's
        // uniform table.
        s->baseTextureStage = Shader_GetSamplerIndex(s, "zk_BaseTexture");
        s->uMatrices = Shader_GetUniform(s, "zk_Matrices");
        s->uLightsDirection = Shader_GetUniform(s, "zk_Lights_Direction");
        s->uLightsPosRange = Shader_GetUniform(s, "zk_Lights_PosRange");
        s->uLightsColour = Shader_GetUniform(s, "zk_Lights_Colour");
        s->uAmbientColour = Shader_GetUniform(s, "zk_AmbientColour");
        s->uLightingEnabled = Shader_GetUniform(s, "zk_LightingEnabled");
    } else if (s->error == nullptr) {
        LogConsole.Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                          s->name ? s->name : "");
        s->error = CopyText("Invalid shader");
    }
}

// A record at a file offset, every field checked against the file; null
// (with the loader's error) when damaged.
CShader* ReadRecord(uint32_t offset, int32_t id) {
    // Covers the fixed part of the record, up to where the attribute list begins, so the header
    // fields can be read without further checks. It also keeps the subtraction in the count check
    // from going below zero.
    if (!GameFile_CheckRange(offset, Shdr::Attributes, "shader record")) return nullptr;
    const uint8_t* r = g_pGameFileBase + offset;
    const uint32_t attributes = U32(r + Shdr::AttributeCount);
    // The count comes from the file, so it is checked before it sizes an allocation or drives a
    // loop.
    if (!CountFits(attributes, kListEntrySize, g_GameFileSize - offset - Shdr::Attributes)) {
        GameFile_Error("Damaged game file: shader %d declares %u attributes past the file's end", id, attributes);
        return nullptr;
    }
    auto* s = static_cast<CShader*>(MemoryManager::Alloc(sizeof(CShader), __FILE__, __LINE__, true));
    s->id = id;
    // Handles and program use -1 for absent, because 0 is a valid index and a valid stage.
    s->program = -1;
    s->baseTextureStage = -1;
    s->uMatrices = s->uLightsDirection = s->uLightsPosRange = s->uLightsColour = s->uAmbientColour =
        s->uLightingEnabled = -1;
    bool ok = true;
    s->name = GameFile_Text(U32(r + Shdr::Name), "shader name", &ok);
    // One bit of the type word tells whether an extended block follows the attributes; it is
    // masked out to leave the plain type number.
    const uint32_t typeWord = U32(r + Shdr::Type);
    s->type = static_cast<int32_t>(typeWord & ~Shdr::TypeExtendedBit);
    // The text offsets lie in a row, 4 bytes apart. The loop stops at the first bad one, and the
    // failure is handled once near the end, where the partly filled record is freed.
    for (uint32_t t = 0; t < 2 * Shdr::TextPairs && ok; ++t)
        s->texts[t] = GameFile_Text(U32(r + Shdr::GLESVertex + 4 * t), "shader text", &ok);
    s->attributeCount = static_cast<int32_t>(attributes);
    if (attributes > 0)
        s->attributeNames = static_cast<const char**>(
            MemoryManager::Alloc(sizeof(char*) * attributes, __FILE__, __LINE__, true));
    for (uint32_t a = 0; a < attributes && ok; ++a)
        s->attributeNames[a] = GameFile_Text(U32(r + Shdr::Attributes + 4 * a), "shader attribute name", &ok);
    // Computed in 64 bits so that a large offset from the file cannot wrap round to a small one
    // that would pass the range check. With 3 attributes the block starts 12 bytes after the list
    // does.
    const uint64_t block = static_cast<uint64_t>(offset) + Shdr::Attributes + 4ull * attributes;
    if (ok && (typeWord & Shdr::TypeExtendedBit) != 0) {
        ok = GameFile_CheckRange(block, Shdr::ExtendedVersionSize, "shader extended block");
        // The data pairs exist only from version 1 of the block onwards, so an older block ends
        // after its version word.
        if (ok && U32(g_pGameFileBase + block) >= 1) {
            const uint64_t pairs = block + Shdr::ExtendedVersionSize;
            ok = GameFile_CheckRange(pairs, Shdr::DataPairs * Shdr::DataPairSize, "shader extended block");
            for (uint32_t d = 0; d < Shdr::DataPairs && ok; ++d) {
                const uint32_t at = U32(g_pGameFileBase + pairs + d * Shdr::DataPairSize);
                const uint32_t length = U32(g_pGameFileBase + pairs + d * Shdr::DataPairSize + 4);
                // A zero offset marks an unused pair. Its data and size are left unset and its
                // length is not looked at.
                if (at == 0) continue;
                ok = GameFile_CheckRange(at, length, "shader back-end data");
                s->data[d] = g_pGameFileBase + at;
                s->dataSize[d] = length;
            }
        }
    }
    if (!ok) {
        FreeShader(s);
        return nullptr;
    }
    return s;
}

}  // namespace

// Resetting the whole state also drops the pending and current pointers, which would otherwise
// point at freed shaders. The program request is cleared for the same reason.
void Shader_Free() {
    for (int32_t i = 0; i < s_shaders.count; ++i)
        if (s_shaders.slots[i] != nullptr) FreeShader(s_shaders.slots[i]);
    MemoryManager::Free(s_shaders.slots);
    s_shaders = ShaderState{};
    g_BaseTextureStage = 0;
    GLProgram_SetPending(-1);
}

bool Shader_Load(uint8_t* body, uint32_t size) {
    Shader_Free();
    // The size test comes first, since the count itself cannot be read from a chunk too short to
    // hold it.
    if (size < kListCountSize || !CountFits(U32(body), kListEntrySize, size - kListCountSize)) {
        GameFile_Error("Damaged game file: shader count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    const uint32_t count = U32(body);
    if (count == 0) return true;
    s_shaders.slots =
        static_cast<CShader**>(MemoryManager::Alloc(sizeof(CShader*) * count, __FILE__, __LINE__, true));
    s_shaders.count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(body + kListCountSize + kListEntrySize * i);
        // An empty entry keeps its null slot, so shader ids remain equal to positions in the
        // file's list.
        if (offset == 0) continue;
        CShader* s = ReadRecord(offset, static_cast<int32_t>(i));
        // One damaged record fails the whole load, and the shaders read before it are released, so
        // callers never see a partly filled table.
        if (s == nullptr) {
            Shader_Free();
            return false;
        }
        s_shaders.slots[i] = s;
        // A shader that does not compile does not stop the load. It stays in its slot with its
        // error text and a program of -1.
        Compile(s);
    }
    return true;
}

int32_t Shader_Count() { return s_shaders.count; }

// Ids outside the table and empty slots both give null, so callers need a single test.
CShader* Shader_Get(int32_t id) {
    if (id < 0 || id >= s_shaders.count) return nullptr;
    return s_shaders.slots[id];
}

bool Shader_Exists(int32_t id) { return Shader_Get(id) != nullptr; }

// Compares names exactly, case included. If two shaders share a name, the one with the lower id is
// returned.
int32_t Shader_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_shaders.count; ++i) {
        const CShader* s = s_shaders.slots[i];
        if (s != nullptr && s->name != nullptr && std::strcmp(s->name, name) == 0) return i;
    }
    return -1;
}

const char* Shader_GetName(int32_t id) {
    const CShader* s = Shader_Get(id);
    return s != nullptr && s->name != nullptr ? s->name : "<undefined>";
}

// Appends at out[*count] and advances the count without resetting it. The caller must set the
// count beforehand and leave room for up to Shader_Count() more entries.
void Shader_ListIndices(int32_t* out, int32_t* count) {
    for (int32_t i = 0; i < s_shaders.count; ++i)
        if (s_shaders.slots[i] != nullptr) out[(*count)++] = i;
}

// ---------------------------------------------------------------------------
// Pending and current shader

void Shader_SetPending(CShader* shader) {
    if (shader != nullptr) AssetUse_Note(kAssetUseShader, shader->id);
    s_shaders.pending = shader;
    s_shaders.applyNeeded = s_shaders.pending != s_shaders.current;
}

CShader* Shader_GetPending() { return s_shaders.pending; }
bool Shader_ApplyNeeded() { return s_shaders.applyNeeded; }

int32_t Shader_GetCurrent() { return s_shaders.current != nullptr ? s_shaders.current->id : -1; }

// An id that does not exist resolves to null, which switches the active shader off.
void Shader_SetCurrent(int32_t id) {
    Shader_SetPending(Shader_Get(id));
    if (s_shaders.pending != s_shaders.current) Shader_Apply();
}

namespace {

// A handle is an index into the program's uniform table, not a GL location. Anything outside that
// table gives null, which is how a handle of -1 turns into no upload.
const GLUniform* UniformOf(const CShader* s, int32_t handle) {
    const GLProgram* p = s != nullptr ? GLProgram_Get(s->program) : nullptr;
    if (p == nullptr || handle < 0 || handle >= p->uniformCount) return nullptr;
    return &p->uniforms[handle];
}

// Writes to whichever program is bound, so the caller must have made the shader's own program
// current first. Uniforms the shader lacks are skipped.
void UploadVec4s(const CShader* s, int32_t handle, const float* values, int32_t count) {
    if (const GLUniform* u = UniformOf(s, handle)) glUniform4fv(u->location, count, values);
}

}  // namespace

void Shader_Apply() {
    // Vertices queued so far belong to the previous shader and must be drawn before it is
    // replaced.
    VertexBatch_Flush();
    s_shaders.applyNeeded = false;
    // Current is set before the matrix upload further down, because the uniform setters look up
    // handles in the current shader.
    s_shaders.current = s_shaders.pending;
    const CShader* s = s_shaders.current;
    GLProgram_SetPending(s != nullptr ? s->program : -1);
    if (s == nullptr) {
        g_BaseTextureStage = 0;
        return;
    }
    g_BaseTextureStage = s->baseTextureStage;
    // The flush binds the requested program, so the uploads reach it.
    VertexBatch_Flush();
    const GLProgram* p = GLProgram_Get(s->program);
    if (p == nullptr || p->program == kNoGLObject) return;
    GLProgram_Use(p->program);
    // Sends five matrices in one call, read as consecutive entries of g_Matrices.
    Shader_SetUniformMatrix(s->uMatrices, 5, g_Matrices[0].m);
    const ShaderLightBlock& l = g_ShaderLights;
    // The lowest byte becomes the first component. An ambient value of 0xFF804000 gives about 0,
    // 0.251, 0.502 and 1.
    const float ambient[4] = {static_cast<float>(l.ambient & 0xFF) / 255.0f,
                              static_cast<float>((l.ambient >> 8) & 0xFF) / 255.0f,
                              static_cast<float>((l.ambient >> 16) & 0xFF) / 255.0f,
                              static_cast<float>((l.ambient >> 24) & 0xFF) / 255.0f};
    UploadVec4s(s, s->uAmbientColour, ambient, 1);
    UploadVec4s(s, s->uLightsDirection, &l.direction[0][0], 8);
    // Each light's colour is scaled by its enable value, so a light with enable 0 reaches the
    // shader as black and adds nothing, without a separate switch uniform.
    float colours[8][4];
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t c = 0; c < 4; ++c) colours[i][c] = l.colour[i][c] * l.enable[i];
    UploadVec4s(s, s->uLightsColour, &colours[0][0], 8);
    UploadVec4s(s, s->uLightsPosRange, &l.posRange[0][0], 8);
    if (const GLUniform* u = UniformOf(s, s->uLightingEnabled)) glUniform1i(u->location, g_ShaderLightingEnabled ? 1 : 0);
}

void Shader_UploadMatrices(const Matrix* matrices) {
    const CShader* s = s_shaders.current;
    if (s != nullptr) Shader_SetUniformMatrix(s->uMatrices, 5, matrices[0].m);
}

// ---------------------------------------------------------------------------
// Uniforms and their setters

int32_t Shader_GetUniform(const CShader* shader, const char* name) {
    const GLProgram* p = shader != nullptr ? GLProgram_Get(shader->program) : nullptr;
    if (p == nullptr || p->uniforms == nullptr || name == nullptr || p->program == kNoGLObject) return -1;
    const GLint location = glGetUniformLocation(p->program, name);
    if (location < 0) return -1;
    for (int32_t i = 0; i < p->uniformCount; ++i)
        if (p->uniforms[i].location == location) return i;
    return -1;
}

// Returns the texture stage given to the sampler, not its place in the list. The result therefore
// suits texture binding and must not be passed to the uniform setters.
int32_t Shader_GetSamplerIndex(const CShader* shader, const char* name) {
    const GLProgram* p = shader != nullptr ? GLProgram_Get(shader->program) : nullptr;
    if (p == nullptr || name == nullptr) return -1;
    for (int32_t i = 0; i < p->samplerCount; ++i)
        if (p->samplers[i].name != nullptr && std::strcmp(p->samplers[i].name, name) == 0) return p->samplers[i].stage;
    return -1;
}

namespace {

// The uniform a setter writes, with the current shader's program bound; null
// when the setter does nothing.
const GLUniform* SetterTarget(int32_t handle) {
    if (handle < 0 || !GR_ShadersSupported()) return nullptr;
    const CShader* s = s_shaders.current;
    const GLUniform* u = UniformOf(s, handle);
    if (u == nullptr) return nullptr;
    // The glUniform calls act on the program in use, so it is bound here before any setter writes.
    GLProgram_Use(GLProgram_Get(s->program)->program);
    return u;
}

void UploadVectors(const GLUniform* u, int32_t components, int32_t count, const float* v) {
    switch (components) {
    case 1: glUniform1fv(u->location, count, v); break;
    case 2: glUniform2fv(u->location, count, v); break;
    case 3: glUniform3fv(u->location, count, v); break;
    default: glUniform4fv(u->location, count, v); break;
    }
}

void UploadVectors(const GLUniform* u, int32_t components, int32_t count, const int32_t* v) {
    switch (components) {
    case 1: glUniform1iv(u->location, count, v); break;
    case 2: glUniform2iv(u->location, count, v); break;
    case 3: glUniform3iv(u->location, count, v); break;
    default: glUniform4iv(u->location, count, v); break;
    }
}

void UploadMatrices(const GLUniform* u, int32_t count, const float* v) {
    // Chosen by column count. Values are sent untransposed, so they must already be in column
    // order.
    switch (u->columns) {
    case 2: glUniformMatrix2fv(u->location, count, GL_FALSE, v); break;
    case 3: glUniformMatrix3fv(u->location, count, GL_FALSE, v); break;
    default: glUniformMatrix4fv(u->location, count, GL_FALSE, v); break;
    }
}

// Writes one vector and returns 1, or 0 when nothing was sent. Surplus values are ignored: three
// values sent to a two-component uniform write the first two.
template <typename T>
int32_t SetOne(int32_t handle, int32_t count, const T* values) {
    const GLUniform* u = SetterTarget(handle);
    if (u == nullptr) return 0;
    const int32_t k = std::min(u->components, count);
    if (k <= 0) return 0;
    UploadVectors(u, k, 1, values);
    return 1;
}

// The array rules shared by both setters: a matrix uniform takes whole
// matrices; otherwise the values fill the array's vectors, the last one
// padded with zeros, and more values than the array holds is an error.
template <typename T>
int32_t SetArray(int32_t handle, int32_t count, const T* values, const char* tooLarge) {
    const GLUniform* u = SetterTarget(handle);
    if (u == nullptr || count <= 0) return 0;
    if (u->columns >= 2) {
        // Integer division drops an incomplete last matrix. With a size of 16, 40 values make two
        // matrices and the remaining 8 are ignored.
        const int32_t m = count / u->size;
        if (m < 1) return 0;
        // GL takes matrix uniforms only as floats, so integer input is converted in this copy.
        std::vector<float> floats(values, values + static_cast<size_t>(m) * static_cast<size_t>(u->size));
        UploadMatrices(u, m, floats.data());
        return 1;
    }
    // Multiplied in 64 bits to avoid overflow. A three-component array of 4 holds 12 values, so 13
    // raise the runtime error and nothing is written.
    const int64_t total = static_cast<int64_t>(u->components) * u->arraySize;
    if (count > total) {
        RuntimeError_Printf("%s", tooLarge);
        return 0;
    }
    // Whole vectors go straight from the caller's memory without a copy. Fewer vectors than the
    // array holds are allowed, and the elements beyond them keep their earlier values.
    if (count == total || count % u->components == 0) {
        UploadVectors(u, u->components, count / u->components, values);
        return 1;
    }
    // Rounds up to whole vectors. Five values for a four-component array make (5 + 3) / 4 = 2
    // vectors, so the copy has 8 entries and the last three are zero.
    const int32_t vectors = (count + u->components - 1) / u->components;
    std::vector<T> padded(static_cast<size_t>(vectors) * static_cast<size_t>(u->components), T{});
    std::copy(values, values + count, padded.begin());
    UploadVectors(u, u->components, vectors, padded.data());
    return 1;
}

}  // namespace

int32_t Shader_SetUniformF(int32_t handle, int32_t count, const float* values) {
    return SetOne(handle, count, values);
}

int32_t Shader_SetUniformI(int32_t handle, int32_t count, const int32_t* values) {
    // Queued vertices are drawn first, so that they still use the uniform's earlier value.
    VertexBatch_Flush();
    return SetOne(handle, count, values);
}

int32_t Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values) {
    return SetArray(handle, count, values, "shader_set_uniform_f_array: Array too large for shader");
}

int32_t Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values) {
    VertexBatch_Flush();
    return SetArray(handle, count, values, "shader_set_uniform_i_array: Array too large for shader");
}

int32_t Shader_SetUniformMatrix(int32_t handle, int32_t count, const float* values) {
    VertexBatch_Flush();
    const GLUniform* u = SetterTarget(handle);
    // The upload is always for 4 by 4 matrices, so a uniform whose vectors do not have four
    // components is refused. The caller must supply 16 floats for each matrix counted, 80 for the
    // usual five.
    if (u == nullptr || u->components != 4 || count <= 0) return 0;
    glUniformMatrix4fv(u->location, count, GL_FALSE, values);
    return 1;
}
