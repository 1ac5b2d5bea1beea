// Stands in until the generated fixed-function programs exist: there are
// none to make or forget.
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"

void GR_GenerateBuiltinPrograms() {}
void GR_ForgetBuiltinPrograms() {}
