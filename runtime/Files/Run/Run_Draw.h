// The draw pass: the application surface's upkeep, the clears, the view loop
// with its cameras and view surfaces, the layer walk with the draw events,
// the balance check of the surface stack, the blit of the application
// surface, the GUI pass with its own matrices and the cursor sprite.
#pragma once
#include "Base/Code_Value.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Object/Object_Class.h"  // the draw subtypes

#include <cstdint>

class CLayer;

// One draw pass (nothing while a room change is pending); the cursor image
// advances by one either way.
void Run_Draw();
// The draw pass of one frame.
void DrawRoom();
// Draw Begin, the layers, Draw End through the current camera.
void DrawTheRoom(CullBounds rect);
// The layer walk: highest depth first, each visible layer's elements.
void Room_DrawLayers(CullBounds rect);
// One draw event to the room's instances, layer by layer.
void Room_PerformDrawEvent(CullBounds rect, int32_t type, int32_t subtype);
// The same for Pre-Draw; with clear, clears the window just before the first
// instance that runs the event and answers whether it did.
bool Room_PerformPreDrawEvent(CullBounds rect, int32_t type, int32_t subtype, bool clear);
// Shows the application surface in the window rectangle (letterboxed with
// keepAspect).
void Room_DrawApplicationSurface(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                                 bool resetState);
// Resizes the window to what the room's views (or the room) need.
void Room_FitWindowToViews();
// Runs each visible view's camera update and fills the drawn-view records
// and the window-to-view scales.
void Room_UpdateViews();

// The effect of a layer: its host's method called with the layer id.
void Layer_CallEffectMethod(CLayer* layer, const char* method, int32_t type, int32_t subtype);
// A layer begin or end script (method or script index).
void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype);

// The GUI view matrix, its inverse (window to GUI), scale and offset.
void GUI_ComputeMatrices(Matrix* view, Matrix* inverse, float* xscale, float* yscale, float* xoffset, float* yoffset);
void GUI_UpdateMatrices();


// The draw pass's view state and GUI_BeginPass: Graphics/Graphics_View.h.
// The default window's clear to the window colour (Pre-Draw and the room clear).
void Room_ClearWindow();
