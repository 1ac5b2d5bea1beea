// Stands in until surfaces exist: none has been created.
#include "Graphics/Graphics_Surface.h"

int32_t Surface_NextId = 0;
