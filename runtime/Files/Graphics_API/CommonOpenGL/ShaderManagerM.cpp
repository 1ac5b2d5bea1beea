// The list of linked GL programs: compiling and linking, the tables collected
// once per link (engine uniform and attribute locations, samplers with their
// stages, the uniforms scripts address by handle, declared attributes), the
// program the batch binds at its next flush, and release and restore around
// the GL context's lifetime.
//
// Sections: compiling and linking; tables; the program list; pending and
// bound programs; release and restore.
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"

#include "Base/Debug_Console.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/VertexFormat.h"
#include "MemoryManager.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

namespace {

// Owns the record pointers, not the records inline, so a GLProgram* handed out by GLProgram_Get
// stays valid when the array is reallocated; only the array itself moves. FreeAll ends the life of
// every record at once.
struct ProgramList {
    // Grows by one entry per program; an index never changes and entries
    // leave only all together at game end.
    GLProgram** programs = nullptr;
    int32_t count = 0;
    int32_t current = -1;              // the user program bound for drawing, -1 none
    // The index last asked for, stored unchecked; it is validated only in GLProgram_ApplyPending.
    int32_t pending = -1;
    // Set when a request differs from the current program and cleared when it is applied. Until
    // then current still names the old program.
    bool changePending = false;
    uint32_t boundLast = 0;  // the name given to glUseProgram last (0 none)
};
ProgramList s_list;

// Indexed by the EU_ constants: Build stores the location of entry i in engineUniforms[i], so the
// order here must follow the enum. A program without one of these uniforms gets location -1, which
// glUniform calls ignore silently.
const char* const kEngineUniformNames[EU_COUNT] = {
    "zk_Matrices",          "zk_BaseTexture",      "zk_LightingEnabled",   "zk_VS_FogEnabled",
    "zk_FogStart",          "zk_RcpFogRange",      "zk_PS_FogEnabled",     "zk_FogColour",
    "zk_AlphaTestEnabled",  "zk_AlphaRefValue",    "u_LightEnv.ambientcol", "u_LightEnv.m_dirLights_dir",
    "u_LightEnv.m_dirLights_diffusecol", "u_LightEnv.m_pointLights_posrange",
    "u_LightEnv.m_pointLights_diffusecol",
};

// The closing newline is part of the text, since a directive runs to the end of its line and would
// otherwise swallow the shader's next line.
constexpr char kDerivativesLine[] = "#extension GL_OES_standard_derivatives : enable\n";

// The caller owns the copy and gives it back with MemoryManager::Free.
char* CopyText(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

// Replaces the text at *errorOut, freeing what was there, so on entry it must hold something
// MemoryManager::Free accepts. A null errorOut means the caller wants no text, as in
// GLProgram_RestoreAll.
void StoreError(char** errorOut, const char* text) {
    if (errorOut == nullptr) return;
    LogConsole.Output("Copying error %s\n", text);
    MemoryManager::Free(*errorOut);
    *errorOut = CopyText(text);
}

// The fragment text with the standard-derivatives line where GLSL allows it:
// after a leading #version line (nothing may precede that), else in front.
std::vector<char> WithDerivatives(const char* text) {
    const char* at = text;
    while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n') ++at;
    // Counts the characters from the start of text, leading white space included, that go in front
    // of the inserted line. For "#version 100" and a newline it is 13; without a version line it
    // stays 0.
    size_t split = 0;
    if (std::strncmp(at, "#version", 8) == 0) {
        const char* end = std::strchr(at, '\n');
        split = end != nullptr ? static_cast<size_t>(end + 1 - text) : std::strlen(text);
    }
    const size_t length = std::strlen(text);
    std::vector<char> out;
    // Room for the worst case: sizeof already counts one terminator, and the extra one is for the
    // newline that may be pushed after the version line.
    out.reserve(length + sizeof kDerivativesLine + 1);
    out.insert(out.end(), text, text + split);
    // A text that is nothing but a version line without a newline would otherwise run into the
    // extension directive.
    if (split > 0 && text[split - 1] != '\n') out.push_back('\n');
    out.insert(out.end(), kDerivativesLine, kDerivativesLine + sizeof kDerivativesLine - 1);
    out.insert(out.end(), text + split, text + length);
    out.push_back('\0');
    return out;
}

// ---------------------------------------------------------------------------
// Compiling and linking

// A compiled shader object, or kNoGLObject after logging why not.
uint32_t CompileStage(GLenum kind, const char* text, char** errorOut) {
    const GLuint shader = glCreateShader(kind);
    if (shader == 0) {
        if (errorOut != nullptr) StoreError(errorOut, "Could not create GL shader object\n");
        return kNoGLObject;
    }
    // Declared outside the branch because text may point into it until the end of the function,
    // where a failed compile logs the text that GL really received.
    std::vector<char> withLine;
    if (kind == GL_FRAGMENT_SHADER && g_GraphicsCaps.standardDerivatives) {
        withLine = WithDerivatives(text);
        text = withLine.data();
    }
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The driver may report a length of 0 or 1 although there is a message, so 1024 bytes are used
    // then. The extra zero byte is never offered to GL and keeps the log terminated.
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1024) + 1, '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size() - 1), nullptr, log.data());
    LogConsole.Output("Error compiling shader:\n%s\n", log.data());
    LogConsole.Output("\n%s\n", text);
    StoreError(errorOut, log.data());
    glDeleteShader(shader);
    return kNoGLObject;
}

// Works on a partly built record too: each name is deleted only if it was made, and all are then
// marked absent, so a second call does nothing. Build relies on this for its failure paths.
void DeleteGLObjects(GLProgram* p) {
    if (p->program != kNoGLObject) {
        // GL keeps a deleted program alive while it is bound, and may later hand out the same name
        // again. Unbinding and clearing boundLast keeps GLProgram_Use from taking a new program of
        // that name for one already bound.
        if (s_list.boundLast == p->program) {
            glUseProgram(0);
            s_list.boundLast = 0;
        }
        glDeleteProgram(p->program);
    }
    if (p->vertexShader != kNoGLObject) glDeleteShader(p->vertexShader);
    if (p->fragmentShader != kNoGLObject) glDeleteShader(p->fragmentShader);
    p->program = p->vertexShader = p->fragmentShader = kNoGLObject;
}

// Frees only what a link produced. The source texts and attribute names stay, because
// GLProgram_RestoreAll builds the tables again from them.
void FreeTables(GLProgram* p) {
    for (int32_t i = 0; i < p->samplerCount; ++i) MemoryManager::Free(p->samplers[i].name);
    for (int32_t i = 0; i < p->uniformCount; ++i) MemoryManager::Free(p->uniforms[i].name);
    MemoryManager::Free(p->samplers);
    MemoryManager::Free(p->uniforms);
    MemoryManager::Free(p->attributes);
    p->samplers = nullptr;
    p->uniforms = nullptr;
    p->attributes = nullptr;
    p->samplerCount = p->uniformCount = p->attributeCount = 0;
}

void FreeRecord(GLProgram* p) {
    DeleteGLObjects(p);
    FreeTables(p);
    for (int32_t i = 0; i < p->attributeNameCount; ++i) MemoryManager::Free(p->attributeNames[i]);
    MemoryManager::Free(p->attributeNames);
    MemoryManager::Free(p->vertexText);
    MemoryManager::Free(p->fragmentText);
    MemoryManager::Free(p);
}

// ---------------------------------------------------------------------------
// Tables

int32_t ComponentsOf(GLenum type) {
    switch (type) {
    case GL_FLOAT:
    case GL_INT:
    case GL_BOOL: return 1;
    case GL_FLOAT_VEC2:
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
    case GL_FLOAT_MAT2: return 2;
    case GL_FLOAT_VEC3:
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
    case GL_FLOAT_MAT3: return 3;
    default: return 4;
    }
}

int32_t ColumnsOf(GLenum type) {
    switch (type) {
    case GL_FLOAT_MAT2: return 2;
    case GL_FLOAT_MAT3: return 3;
    case GL_FLOAT_MAT4: return 4;
    default: return 1;
    }
}

// GL names array uniforms "name[0]"; the uniform table keeps the plain name.
// Samplers keep GL's name, which scripts ask for by its exact text.
void TrimArraySuffix(char* name) {
    // "u_Bones[0]" becomes "u_Bones" in place. GL resolves the plain name to the first element, so
    // the location lookup made later with the trimmed name still works.
    const size_t n = std::strlen(name);
    if (n > 3 && std::strcmp(name + n - 3, "[0]") == 0) name[n - 3] = '\0';
}

// Runs in two passes: the first reads and counts the active uniforms so that each table gets its
// exact size, the second looks up locations and fills them. uniformCount serves as the write
// position, so it must be 0 on entry; a rebuild calls FreeTables first for that.
void CollectUniforms(GLProgram* p) {
    const GLuint program = p->program;
    // glUniform1i below writes to the bound program, so this one has to be bound while stages are
    // assigned.
    GLProgram_Use(program);
    GLint active = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    struct Active {
        char name[128];
        GLenum type;
        GLint size;
    };
    std::vector<Active> uniforms(static_cast<size_t>(active > 0 ? active : 0));
    bool hasBase = false;
    int32_t samplerCount = 0, plainCount = 0;
    for (GLint i = 0; i < active; ++i) {
        Active& u = uniforms[static_cast<size_t>(i)];
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof u.name, nullptr, &u.size, &u.type, u.name);
        if (u.type != GL_SAMPLER_2D) TrimArraySuffix(u.name);
        if (u.type == GL_SAMPLER_2D) {
            ++samplerCount;
            if (std::strcmp(u.name, "zk_BaseTexture") == 0) hasBase = true;
        } else if (u.type != GL_SAMPLER_CUBE) {
            ++plainCount;
        }
    }
    p->samplers = samplerCount > 0 ? static_cast<GLSampler*>(MemoryManager::Alloc(
                                         sizeof(GLSampler) * static_cast<size_t>(samplerCount), __FILE__, __LINE__, true))
                                   : nullptr;
    p->uniforms = plainCount > 0 ? static_cast<GLUniform*>(MemoryManager::Alloc(
                                       sizeof(GLUniform) * static_cast<size_t>(plainCount), __FILE__, __LINE__, true))
                                 : nullptr;
    p->samplerCount = samplerCount;
    // Stage 0 is reserved for zk_BaseTexture wherever GL lists it. Samplers A, zk_BaseTexture, B
    // get stages 1, 0, 2; without the base texture, A and B get 0 and 1.
    int32_t nextStage = hasBase ? 1 : 0;
    for (const Active& u : uniforms) {
        const GLint location = glGetUniformLocation(program, u.name);
        if (u.type == GL_SAMPLER_2D) {
            const int32_t stage = std::strcmp(u.name, "zk_BaseTexture") == 0 ? 0 : nextStage++;
            glUniform1i(location, stage);
            // The table is indexed by stage rather than by GL's order. Stages run from 0 to
            // samplerCount - 1 without gaps, so every entry is filled once.
            p->samplers[stage] = {CopyText(u.name), location, stage};
        } else if (u.type != GL_SAMPLER_CUBE) {
            const int32_t components = ComponentsOf(u.type), columns = ColumnsOf(u.type);
            p->uniforms[p->uniformCount++] = {CopyText(u.name), location,    u.type,
                                              components,        columns,     components * columns,
                                              u.size};
        }
    }
    GLProgram_Use(0);
}

// Entry i of the table matches declared name i, even when the linker dropped the attribute or the
// name is null; its location is then -1.
void BindAttributes(GLProgram* p) {
    const int32_t n = p->attributeNameCount;
    if (n <= 0) return;
    p->attributes = static_cast<GLDeclaredAttribute*>(
        MemoryManager::Alloc(sizeof(GLDeclaredAttribute) * static_cast<size_t>(n), __FILE__, __LINE__, true));
    p->attributeCount = n;
    for (int32_t i = 0; i < n; ++i) {
        const char* name = p->attributeNames[i];
        GLDeclaredAttribute& a = p->attributes[i];
        a.location = name != nullptr ? glGetAttribLocation(p->program, name) : -1;
        a.usage = GLProgram_AttributeUsage(name);
        a.usageIndex = 0;
        // Numbers attributes that share a usage in order of declaration: in_Position,
        // in_TextureCoord, in_TextureCoord1 become position 0, texture coordinate 0 and texture
        // coordinate 1.
        for (int32_t j = 0; j < i; ++j)
            if (p->attributes[j].usage == a.usage) ++a.usageIndex;
    }
}

// Compiles and links a record from its texts; false (GL objects deleted) on failure.
bool Build(GLProgram* p, char** errorOut) {
    p->vertexShader = CompileStage(GL_VERTEX_SHADER, p->vertexText, errorOut);
    // Nothing to delete here: the vertex stage is the first object made.
    if (p->vertexShader == kNoGLObject) return false;
    p->fragmentShader = CompileStage(GL_FRAGMENT_SHADER, p->fragmentText, errorOut);
    if (p->fragmentShader == kNoGLObject) {
        DeleteGLObjects(p);
        return false;
    }
    const GLuint program = glCreateProgram();
    if (program == 0) {
        LogConsole.Output("Could not create GL program object\n");
        StoreError(errorOut, "Could not create GL program object\n");
        DeleteGLObjects(p);
        return false;
    }
    p->program = program;
    glAttachShader(program, p->vertexShader);
    glAttachShader(program, p->fragmentShader);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1024) + 1, '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size() - 1), nullptr, log.data());
        LogConsole.Output("Error linking program:\n%s\n", log.data());
        StoreError(errorOut, log.data());
        DeleteGLObjects(p);
        return false;
    }
    // Attribute and uniform locations are settled by the link, so they are asked for only now and
    // again after every rebuild.
    p->attribPosition = glGetAttribLocation(program, "in_Position");
    p->attribNormal = glGetAttribLocation(program, "in_Normal");
    p->attribTextureCoord = glGetAttribLocation(program, "in_TextureCoord");
    p->attribColour = glGetAttribLocation(program, "in_Colour");
    for (int32_t i = 0; i < EU_COUNT; ++i) p->engineUniforms[i] = glGetUniformLocation(program, kEngineUniformNames[i]);
    CollectUniforms(p);
    BindAttributes(p);
    // A newly linked program starts with its uniforms at zero, so the stamp returns to the value
    // of a new record.
    p->matrixStamp = -1;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The program list

int32_t GLProgram_AttributeUsage(const char* name) {
    if (name == nullptr) return VERTEX_USAGE_TEXCOORD;
    if (std::strcmp(name, "in_Position") == 0) return VERTEX_USAGE_POSITION;
    if (std::strcmp(name, "in_Normal") == 0) return VERTEX_USAGE_NORMAL;
    // A name that starts with a stem but has an unfit ending falls through to texture coordinate.
    // Neither stem is a prefix of the other, so their order does not matter.
    for (const char* stem : {"in_Colour", "in_Color"}) {
        const size_t n = std::strlen(stem);
        if (std::strncmp(name, stem, n) != 0) continue;
        const char* rest = name + n;
        if (*rest == '\0') return VERTEX_USAGE_COLOUR;
        // in_Colour0 to in_Colour16
        int32_t number = 0, digits = 0;
        while (rest[digits] >= '0' && rest[digits] <= '9' && digits < 3) number = number * 10 + (rest[digits++] - '0');
        // Accepts in_Colour0 and in_Colour16, but not in_Colour17 (too large), in_Colour03
        // (leading zero) or in_Colour1x (text after the digits). Reading at most three digits
        // keeps number from overflowing.
        if (digits > 0 && rest[digits] == '\0' && number <= 16 && !(digits > 1 && rest[0] == '0'))
            return VERTEX_USAGE_COLOUR;
    }
    return VERTEX_USAGE_TEXCOORD;
}

// Returns the new program's index, or -1. Missing or empty texts are refused before anything is
// allocated, and errorOut is left untouched in that case.
int32_t GLProgram_Create(const char* vertexText, const char* fragmentText, char** errorOut, int32_t attributeCount,
                         const char* const* attributeNames) {
    if (vertexText == nullptr || fragmentText == nullptr || *vertexText == '\0' || *fragmentText == '\0') return -1;
    auto* p = static_cast<GLProgram*>(MemoryManager::Alloc(sizeof(GLProgram), __FILE__, __LINE__, true));
    // Set before Build, since a failure there deletes by these names. The locations start at -1
    // because 0 is a valid location.
    p->vertexShader = p->fragmentShader = p->program = kNoGLObject;
    p->attribPosition = p->attribNormal = p->attribTextureCoord = p->attribColour = -1;
    for (int32_t& location : p->engineUniforms) location = -1;
    p->matrixStamp = -1;
    // The record keeps its own copies, so the caller's strings may go away and the program can
    // still be relinked for a new context.
    p->vertexText = CopyText(vertexText);
    p->fragmentText = CopyText(fragmentText);
    if (attributeNames != nullptr && attributeCount > 0) {
        p->attributeNames = static_cast<char**>(
            MemoryManager::Alloc(sizeof(char*) * static_cast<size_t>(attributeCount), __FILE__, __LINE__, true));
        p->attributeNameCount = attributeCount;
        for (int32_t i = 0; i < attributeCount; ++i)
            p->attributeNames[i] = attributeNames[i] != nullptr ? CopyText(attributeNames[i]) : nullptr;
    }
    // The record joins the list only after a successful build, so a failed one uses up no index.
    if (!Build(p, errorOut)) {
        FreeRecord(p);
        return -1;
    }
    s_list.programs = static_cast<GLProgram**>(MemoryManager::Realloc(
        s_list.programs, sizeof(GLProgram*) * static_cast<size_t>(s_list.count + 1), __FILE__, __LINE__));
    s_list.programs[s_list.count] = p;
    return s_list.count++;
}

// Null for an index out of range, -1 included; callers use that to tell that no user program is in
// force.
GLProgram* GLProgram_Get(int32_t index) {
    if (index < 0 || index >= s_list.count) return nullptr;
    return s_list.programs[index];
}

int32_t GLProgram_Count() { return s_list.count; }

// ---------------------------------------------------------------------------
// Pending and bound programs

void GLProgram_Use(uint32_t name) {
    if (name == kNoGLObject) name = 0;
    if (name == s_list.boundLast) return;
    s_list.boundLast = name;
    glUseProgram(name);
}

void GLProgram_SetPending(int32_t index) {
    s_list.pending = index;
    // Asking for the current program does not cancel an earlier request's flag. With current 1,
    // asking for 2 and then 1 leaves the flag set, and applying it simply selects 1 again.
    if (index != s_list.current) s_list.changePending = true;
}

int32_t GLProgram_GetCurrent() { return s_list.current; }

// The flag is cleared first, so a request is handled once even if its index turns out invalid or
// its program has no GL object. Either case selects no user program, and the GL binding is not
// changed here.
void GLProgram_ApplyPending() {
    if (!s_list.changePending) return;
    s_list.changePending = false;
    const GLProgram* p = GLProgram_Get(s_list.pending);
    if (p != nullptr && p->program != kNoGLObject) {
        s_list.current = s_list.pending;
        GLProgram_Use(p->program);
    } else {
        s_list.current = -1;
    }
}

bool Shader_ProgramChangePending() { return s_list.changePending; }
void Shader_ApplyPendingProgram() { GLProgram_ApplyPending(); }

// ---------------------------------------------------------------------------
// Release and restore

void GLProgram_ReleaseAll() {
    if (s_list.boundLast != 0) glUseProgram(0);
    s_list.boundLast = 0;
    for (int32_t i = 0; i < s_list.count; ++i) DeleteGLObjects(s_list.programs[i]);
}

// Records that still hold GL names are deleted through GL, so the context must be alive unless
// GLProgram_ReleaseAll has run before. All indices handed out become invalid.
void GLProgram_FreeAll() {
    for (int32_t i = 0; i < s_list.count; ++i) FreeRecord(s_list.programs[i]);
    MemoryManager::Free(s_list.programs);
    s_list.programs = nullptr;
    s_list.count = 0;
    s_list.current = s_list.pending = -1;
    s_list.changePending = false;
    s_list.boundLast = 0;
}

void GLProgram_RestoreAll() {
    // The context that owned the last binding is gone.
    s_list.boundLast = 0;
    for (int32_t i = 0; i < s_list.count; ++i) {
        GLProgram* p = s_list.programs[i];
        // A program that still has its GL object is left as it is; only released ones are rebuilt.
        if (p->program != kNoGLObject) continue;
        FreeTables(p);
        // A failure is logged but not returned. The record stays in the list without a GL object,
        // so later indices do not shift, and selecting it counts as no user program.
        Build(p, nullptr);
    }
    // Building leaves no program bound, so the selected one is bound again after the loop, or
    // given up if it could not be rebuilt.
    const GLProgram* current = GLProgram_Get(s_list.current);
    if (current != nullptr && current->program != kNoGLObject)
        GLProgram_Use(current->program);
    else
        s_list.current = -1;
    // A request not yet applied is dropped: with current 2 and pending 3, pending goes back to 2
    // and nothing is left for the next flush.
    if (s_list.pending != s_list.current) {
        s_list.pending = s_list.current;
        s_list.changePending = false;
    }
}
