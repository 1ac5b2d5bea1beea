#include "Run/Run_FrameServices.h"

// Stands in until objects are pooled for deferred deletion: nothing to delete.
void Run_DeletePooledObjects(int64_t) {}
