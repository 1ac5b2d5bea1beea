// Stand-ins for the areas room drawing calls that are not built yet.
#include "Room/Room_Draw.h"
#include "Room/Room_DrawServices.h"

#include "Shader/Shader_Main.h"

bool Room_ShaderIsSet() { return Shader_GetPending() != nullptr; }

// Stands in until particle systems exist: there are none to draw.
bool Room_ParticleSystemDrawsItself(int32_t) { return false; }
void Room_ParticleSystemPlacement(int32_t, float* x, float* y, float* angle) { *x = *y = *angle = 0.0f; }
void Room_ParticleSystemDraw(int32_t, const Matrix&, uint32_t, float) {}

// Stands in until sequences are drawn: a sequence element draws nothing.
void Room_SequenceDraw(CLayerSequenceElement*) {}
