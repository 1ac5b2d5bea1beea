// The sequence element built-ins.
#include "Function/Function_Layer.h"

LayerBuiltinFamily LayerSequence_Rows() { return {nullptr, 0}; }
