// The tilemap and tile data built-ins.
#include "Function/Function_Layer.h"

LayerBuiltinFamily LayerTilemap_Rows() { return {nullptr, 0}; }
