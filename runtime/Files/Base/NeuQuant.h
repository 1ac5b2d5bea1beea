// The colour quantiser of GIF frames: a self-organising map of 256 colours
// learnt in double precision from a sample of the frame's pixels, with three
// reserved entries (0 black, 1 white, 2 the background, seeded with the first
// pixel learnt), rounded into an integer palette sorted and indexed by green.
// One quantiser serves one frame and is freed after it.
#pragma once
#include <cstdint>
#include <vector>

constexpr int32_t NEUQUANT_ENTRIES = 256;
constexpr int32_t NEUQUANT_MIN_PIXELS = 503;

struct NeuQuant {
    // Parameters (NeuQuant_Init).
    int32_t cycles;             // learning cycles: 100
    int32_t reserved;           // entries 0..reserved-1 are not learnt: 3
    int32_t seeded;             // the entry set to the first pixel learnt: 2
    int32_t radiusBiasShift;    // 6
    int32_t radiusBias;         // 1 << radiusBiasShift
    int32_t initialRadius;      // 32
    int32_t initialBiasRadius;  // initialRadius * radiusBias
    int32_t radiusDecrement;    // 30
    int32_t alphaBiasShift;     // 10
    int32_t initialAlpha;       // 1 << alphaBiasShift
    int32_t maxEntry;           // 255
    int32_t samplingFactor;     // 1..30
    double gamma, beta, betaGamma;

    // The frame: RGBA bytes, four per pixel (NeuQuant_Prepare).
    std::vector<uint8_t> pixels;
    int64_t pixelCount = 0;

    // The network: (blue, green, red) per entry, with its frequency and bias.
    double network[NEUQUANT_ENTRIES][3];
    double frequency[NEUQUANT_ENTRIES];
    double bias[NEUQUANT_ENTRIES];
    // After rounding: (blue, green, red, entry number before sorting), sorted
    // by green by the index build; and the start of the search per green value.
    int32_t palette[NEUQUANT_ENTRIES][4];
    int32_t greenIndex[256];
};

// Sets the parameters; a sampling factor outside 1..30 raises
// "Sample must be 1..30" and answers false.
bool NeuQuant_Init(NeuQuant* q, int32_t samplingFactor);
// Takes the frame's pixels (RGBA bytes, pixelCount pixels) and sets the
// network up: black, white, the background entry, a grey ramp for the rest,
// frequencies 1/256 and biases 0. Fewer than 503 pixels raise "Gif too small"
// and answer false.
bool NeuQuant_Prepare(NeuQuant* q, const uint8_t* rgba, int64_t pixelCount);
// The learning pass's step between pixels: the first of the primes 499, 491
// and 487 that does not divide the pixel count, else 503.
int64_t NeuQuant_LearningStep(int64_t pixelCount);
// The learning pass over a sample of the pixels.
void NeuQuant_Learn(NeuQuant* q);
// Rounds every entry to integers 0..255 and numbers it.
void NeuQuant_Round(NeuQuant* q);
// Sorts the rounded palette by green and fills the green index.
void NeuQuant_BuildIndex(NeuQuant* q);
// Learn, round and index.
void NeuQuant_Finish(NeuQuant* q);
// The number (before sorting) of the palette entry nearest the colour.
int32_t NeuQuant_Map(const NeuQuant* q, int32_t red, int32_t green, int32_t blue);
// The network's colours in entry order as 256 (red, green, blue) triples.
void NeuQuant_GetColourMap(const NeuQuant* q, uint8_t out[NEUQUANT_ENTRIES][3]);
