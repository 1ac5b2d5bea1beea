// Stands in for the game data loader's state until the loader is built.
#include "Runner/Runner_Form.h"

bool g_NewCodeLayout = true;
CObjectBase* g_pGlobal = nullptr;
