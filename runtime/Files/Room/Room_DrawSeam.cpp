// Stand-ins for the areas room drawing calls that are not built yet.
#include "Room/Room_Draw.h"
#include "Room/Room_DrawServices.h"

#include "Shader/Shader_Main.h"

bool Room_ShaderIsSet() { return Shader_GetPending() != nullptr; }

