// The window layer's size queries.
#include "Graphics/Graphics_Window.h"

#include "Runner/Runner_Form.h"

void* g_pGameWindow = nullptr;

int32_t Window_GetWidth() { return g_WindowWidth; }
int32_t Window_GetHeight() { return g_WindowHeight; }
