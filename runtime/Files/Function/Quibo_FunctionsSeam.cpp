#include "Function/Quibo_Functions.h"

// Stands in until the vertex builder exists: it has no unchecked bodies.
void VertexBuffer_SetChecking(bool) {}
