// Stand-ins for the services of the interaction built-ins whose areas are not
// built yet: text drawing.
#include "Function/Function_Interaction.h"

#include "Debug/Debug_Console.h"
#include "MemoryManager.h"

// Stands in until fonts and text drawing exist: nothing is drawn and text has no width.
void GR_Text_Draw(float, float, const char*) {
    static bool s_logged = false;
    if (!s_logged) LogConsole.Output("text is not drawn on this build\n");
    s_logged = true;
}
float GR_Text_Width(const char*) { return 0.0f; }
