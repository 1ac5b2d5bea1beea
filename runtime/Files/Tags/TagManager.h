// Asset tags and the lookups of assets by name and index across asset kinds.
#pragma once

// Index of the first asset with that name across all asset kinds, its asset
// type in *type; -1 when no asset has the name.
int Asset_FindByName(const char* name, int* type);
// Name of the asset of that type (0 object ... 13 tileset) at that index;
// null when the type has no such asset.
const char* Asset_GetName(int index, int type);
