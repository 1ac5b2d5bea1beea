// Stands in until shaders exist: none is ever compiled.
#include "Shader/Shader_Main.h"

ShaderCompileState g_ShaderCompiling = {nullptr, false};
