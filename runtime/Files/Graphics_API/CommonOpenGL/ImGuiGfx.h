// The debug overlay's renderer and input feed on the engine's own drawing:
// the overlay library's font atlas as a GPU texture, its draw lists drawn
// through the vertex batch with a scissor per command, and its per-frame
// display size, time, mouse and keys. The overlay draws in window pixels on
// the back buffer; render states, matrices and the scissor are as they were
// afterwards.
#pragma once
#include <cstdint>

struct ImDrawData;
struct ImDrawList;
struct ImDrawCmd;
struct GPUTexture;

// Builds the atlas's RGBA pixels into a GPU texture (format 6), stored as the
// renderer's font texture and as the atlas's texture id. Needs a library
// context. True.
bool ImGuiGfx_CreateFontsTexture();
// The renderer's font texture; null before the first build.
GPUTexture* ImGuiGfx_FontTexture();
// Frees the font texture and forgets it (the atlas's texture id too): the
// next library frame builds it again.
void ImGuiGfx_FreeFontsTexture();
// Saves the view and projection in force, then sets the overlay's window-pixel
// matrices and states (no culling, depth test, lighting or fog; blending on).
void ImGuiGfx_SetupRenderState();
// Draws one frame of the library's draw data; nothing when its framebuffer
// size is 0. What an opaque rectangle drawn later covers is not filled
// (the same pixels).
void ImGuiGfx_RenderDrawData(ImDrawData* data);
// Declares a draw-list callback that sets sampler states only (up to 8):
// the opaque rectangles after it still cover what was drawn before it.
void ImGuiGfx_DeclareSamplerCallback(void (*callback)(const ImDrawList*, const ImDrawCmd*));
// Feeds the library the display size and time of this frame, the mouse of
// pointer device 0 and the held keys with their modifiers.
void ImGuiGfx_NewFrame();
