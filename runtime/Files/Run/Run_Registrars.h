// The registrars of the built-in function groups that InitZKCFunctions runs
// and that have no header of their own yet.
#pragma once

void HighScore_InitFunctions();
void Graphics_RegisterFunctions();
void File_InitFunctions();
void Interaction_RegisterBuiltins();
void Matrix_InitFunctions();
void Particle_InitFunctions();
void Time_InitFunctions();
void Audio_InitFunctions();
void Physics_InitFunctions();
void Buffer_InitFunctions();
void Network_InitFunctions();
void Shader_InitFunctions();
void VertexFormat_InitFunctions();
void Quibo_InitFunctions();
void Event_InitFunctions();
void Room_Layers_RegisterBuiltins();
void Rollback_InitFunctions();
void Wallpaper_InitFunctions();
// The camera and view built-ins, registered by the early initialisation.
void Camera_InitFunctions();
