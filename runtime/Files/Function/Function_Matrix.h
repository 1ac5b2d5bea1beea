// The matrix, GPU state and light built-ins; Matrix_InitFunctions (in the
// registrars' list) enters all of them.
#pragma once
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

// matrix_build's matrix: rotations in degrees (applied as negative angles),
// scales, then the translation in elements 12 to 14.
Matrix Matrix_Build(float x, float y, float z, float xrotation, float yrotation, float zrotation, float xscale,
                    float yscale, float zscale);
// Enters the render-state, sampler-state, getter and state-stack built-ins
// (between the matrix and the light rows).
void GPUState_RegisterFunctions();
