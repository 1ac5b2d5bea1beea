// Stands in until the presentation blits into a window: no letterbox, and the
// window is the game's window size in points.
#include "Platform_Input.h"

#include "Platform_Shell.h"
#include "Runner/Runner_Form.h"

double Platform_LetterboxX() { return 0.0; }
double Platform_LetterboxY() { return 0.0; }
void Platform_WindowSize(int32_t* width, int32_t* height) {
    *width = static_cast<int32_t>(static_cast<float>(g_WindowWidth) / ContentScale);
    *height = static_cast<int32_t>(static_cast<float>(g_WindowHeight) / ContentScale);
}
