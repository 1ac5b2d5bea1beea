#include "Tags/TagManager.h"

// Stands in until the asset lookups exist: no asset has any name.
int Asset_FindByName(const char*, int*) { return -1; }

// Stands in until the asset lookups exist: no asset exists at any index.
const char* Asset_GetName(int, int) { return nullptr; }
