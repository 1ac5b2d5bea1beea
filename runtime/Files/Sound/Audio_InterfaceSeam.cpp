// Stand-ins for the audio parts not built yet: the sync groups' debug text.
#include "Sound/Audio_Interface.h"

// Stands in for the sync groups' debug text: the debug overlay that draws it is not built.
void Audio_DrawSyncDebug() {}
