// Stands in for the game data loader's state until the loader is built.
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormCompiled.h"

bool g_NewCodeLayout = true;
CObjectBase* g_pGlobal = nullptr;
// No compiled game is described until the loader runs.
CompiledGameDescriptor* g_pCompiledGame = nullptr;
