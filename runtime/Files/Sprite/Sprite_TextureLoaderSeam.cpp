#include "Run/Run_FrameServices.h"

// Stands in until textures load in the background: no per-frame work.
void TextureLoader_Process() {}
