#include "Tags/TagManager.h"

// Stands in until the asset lookups exist: no asset has any name.
int Asset_FindByName(const char*, int*) { return -1; }
