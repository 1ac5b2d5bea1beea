// Stands in until audio exists: there is nothing to start.
#include "Sound/Audio_Interface.h"

void Audio_InitInterface() {}
