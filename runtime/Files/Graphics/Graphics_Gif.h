// GIF capture: animated GIF files recorded from surfaces. A GIF is a giflib
// output handle in the GIF table (ids are slots, reused once emptied) writing
// into a growable buffer of its own; frames are kept in the handle until the
// GIF is saved to a file or handed over as a buffer. Every GIF has the fixed
// 256-colour palette as its global colour map; a frame has either that
// palette or one the quantiser learnt from the frame.
#pragma once
#include <cstdint>

constexpr int32_t GIF_MAX_SIZE = 65535;

// The fixed palette's index of a colour: 3 bits of red, 3 of green, 2 of blue.
inline uint8_t Gif_FixedPaletteIndex(uint32_t red, uint32_t green, uint32_t blue) {
    return static_cast<uint8_t>((red * 8 / 256) * 32 + (green * 8 / 256) * 4 + blue * 4 / 256);
}
// The fixed palette's entry (red, green, blue) of an index.
void Gif_FixedPaletteColour(uint8_t index, uint8_t out[3]);

// A new GIF of that screen size (1..65535 each, else -1) whose background is
// the fixed-palette index of the colour (0xBBGGRR) when one is given, else 0;
// the GIF id, or -1 when giflib fails.
int32_t Gif_Open(int32_t width, int32_t height, bool hasBackground, uint32_t colour);
// Adds a frame of the GIF's size taken from the surface from (xoffset,
// yoffset), with the delay in hundredths of a second, quantised or in the
// fixed palette. 0 when added; -1 (silently) for an id or surface that names
// nothing, or (with a console line) for a surface that is not rgba8. Raises
// "Gif too small" for a quantised frame of fewer than 503 pixels, having
// freed everything the frame held.
int32_t Gif_AddSurface(int32_t gif, int32_t surface, int32_t delay, int32_t xoffset, int32_t yoffset, bool quantise);
// Encodes the GIF and writes it whole as the save-area file; the slot and the
// buffer are released either way. 0, or -1 (with a console line) for an id
// that names no GIF or when encoding or writing fails.
int32_t Gif_Save(int32_t gif, const char* name);
// Encodes the GIF into its buffer and hands the buffer over; the slot is
// released either way. The buffer id, or -1 (logged when encoding failed).
int32_t Gif_SaveBuffer(int32_t gif);
// Learns a 256-colour map (red, green, blue) from count RGBA pixels and
// writes each pixel's index into it; raises and answers false as the
// quantiser does (fewer than 503 pixels: "Gif too small").
bool Gif_QuantiseFrame(const uint8_t* rgba, int64_t count, uint8_t colourMap[256][3], uint8_t* indices);
// Open GIFs (tests); the table's capacity.
int32_t Gif_CountOpen();
int32_t Gif_Capacity();
// Closes every open GIF and frees its buffer and the table (game end).
void Gif_FreeAll();
