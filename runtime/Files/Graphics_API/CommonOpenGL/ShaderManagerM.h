// Shaders and uniforms: what the device layer needs of the current program.
#pragma once
#include <cstdint>

struct Matrix;

// The texture stage the vertex batch binds its texture to (the stage of the
// current shader's zk_BaseTexture sampler; 0 for generated programs).
extern int32_t g_BaseTextureStage;
// The current user shader (-1 for none) and making another current.
int32_t Shader_GetCurrent();
void Shader_SetCurrent(int32_t shader);
// Uploads the five matrices to the current user shader's zk_Matrices.
void Shader_UploadMatrices(const Matrix* matrices);

// GL programs: re-created after a context loss, released (GL objects only)
// and freed at shutdown.
void GLProgram_RestoreAll();
void GLProgram_ReleaseAll();
void GLProgram_FreeAll();
// The generated fixed-function programs.
void GR_GenerateBuiltinPrograms();
void GR_ForgetBuiltinPrograms();
// A shader-program change waits for the vertex batch's next flush, which
// applies it.
bool Shader_ProgramChangePending();
void Shader_ApplyPendingProgram();
