#include "Run/Run_Services.h"

// Stands in until the texture stages are kept by the GPU layer: nothing to reset.
void Texture_ResetStages() {}
