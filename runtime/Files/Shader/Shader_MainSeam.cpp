// Stands in until shaders exist: none is ever compiled, no user shader is
// current and there are no programs to make or release.
#include "Shader/Shader_Main.h"

#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"

ShaderCompileState g_ShaderCompiling = {nullptr, false};
int32_t g_BaseTextureStage = 0;

int32_t Shader_GetCurrent() { return -1; }
void Shader_SetCurrent(int32_t) {}
void Shader_UploadMatrices(const Matrix*) {}
void GLProgram_RestoreAll() {}
void GLProgram_ReleaseAll() {}
void GLProgram_FreeAll() {}
void GR_GenerateBuiltinPrograms() {}
void GR_ForgetBuiltinPrograms() {}
bool Shader_ProgramChangePending() { return false; }
void Shader_ApplyPendingProgram() {}
