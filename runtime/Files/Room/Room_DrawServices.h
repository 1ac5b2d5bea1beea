// What drawing a room needs of areas that draw for themselves: the pending
// shader, particle systems, sequences,
// tile sets and layer effects.
#pragma once
#include "Base/Code_Value.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <cstdint>

class CInstance;
class CLayerSequenceElement;

// A user shader is set for drawing.
bool Room_ShaderIsSet();
// The system exists and draws itself in its layer.
bool Room_ParticleSystemDrawsItself(int32_t system);
void Room_ParticleSystemPlacement(int32_t system, float* x, float* y, float* angle);
void Room_ParticleSystemDraw(int32_t system, const Matrix& world, uint32_t colour, float alpha);
void Room_SequenceDraw(CLayerSequenceElement* element);
// The effect value's filter host calls one of its methods with the layer id;
// false when the value has no host.
bool Room_CallEffectHost(const RValue& effect, const char* method, int32_t layerId);
