// Stand-ins for the areas room drawing calls that are not built yet.
#include "Room/Room_Draw.h"
#include "Room/Room_DrawServices.h"

#include "Shader/Shader_Main.h"

bool Room_ShaderIsSet() { return Shader_GetPending() != nullptr; }


// Stands in until sequences are drawn: a sequence element draws nothing.
void Room_SequenceDraw(CLayerSequenceElement*) {}

// Stands in until layer effects exist: no effect value has a filter host.
bool Room_CallEffectHost(const RValue&, const char*, int32_t) { return false; }
