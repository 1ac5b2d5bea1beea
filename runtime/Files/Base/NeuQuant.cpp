// The GIF frame quantiser. Sections: set-up, learning, rounding and the
// green index, mapping.
#include "Base/NeuQuant.h"

#include "Base/VM_ExecError.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

// ---------------------------------------------------------------------------
// Set-up

bool NeuQuant_Init(NeuQuant* q, int32_t samplingFactor) {
    q->cycles = 100;
    q->reserved = 3;
    q->seeded = 2;
    q->radiusBiasShift = 6;
    q->radiusBias = 1 << q->radiusBiasShift;
    q->initialRadius = NEUQUANT_ENTRIES >> 3;
    q->initialBiasRadius = q->initialRadius * q->radiusBias;
    q->radiusDecrement = 30;
    q->alphaBiasShift = 10;
    q->initialAlpha = 1 << q->alphaBiasShift;
    q->maxEntry = NEUQUANT_ENTRIES - 1;
    q->gamma = 1024.0;
    q->beta = 1.0 / 1024.0;
    q->betaGamma = q->beta * q->gamma;
    q->samplingFactor = samplingFactor;
    if (samplingFactor < 1 || samplingFactor > 30) {
        RuntimeError_Printf("Sample must be 1..30");
        return false;
    }
    return true;
}

bool NeuQuant_Prepare(NeuQuant* q, const uint8_t* rgba, int64_t pixelCount) {
    if (pixelCount < NEUQUANT_MIN_PIXELS) {
        RuntimeError_Printf("Gif too small");
        return false;
    }
    q->pixels.assign(rgba, rgba + pixelCount * 4);
    q->pixelCount = pixelCount;
    const double start = 1.0 / NEUQUANT_ENTRIES;
    for (int32_t i = 0; i < NEUQUANT_ENTRIES; ++i) {
        q->frequency[i] = start;
        q->bias[i] = 0.0;
    }
    // Black, white and the background entry (set by the first pixel learnt).
    for (int32_t c = 0; c < 3; ++c) {
        q->network[0][c] = 0.0;
        q->network[1][c] = 255.0;
        q->network[2][c] = 0.0;
    }
    // The others as an even grey ramp from 0 to just below 255.
    const int32_t ramp = NEUQUANT_ENTRIES - q->reserved;
    for (int32_t i = 0; i < ramp; ++i) {
        const double grey = i * 255.0 / ramp;
        for (int32_t c = 0; c < 3; ++c) q->network[q->reserved + i][c] = grey;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Learning

namespace {

// A reserved entry equal to the colour, or -1.
int32_t FindReserved(const NeuQuant* q, double c0, double c1, double c2) {
    for (int32_t i = 0; i < q->reserved; ++i) {
        const double* e = q->network[i];
        if (e[0] == c0 && e[1] == c1 && e[2] == c2) return i;
    }
    return -1;
}

// The winner by biased distance among the learnt entries. Every entry's
// frequency decays and its bias follows; the nearest entry (unbiased) gains
// frequency and loses bias, so rarely chosen entries get their turn.
int32_t Contest(NeuQuant* q, double c0, double c1, double c2) {
    double bestDistance = DBL_MAX, bestBiased = DBL_MAX;
    int32_t best = -1, bestBiasedEntry = -1;
    const double beta = q->beta, betaGamma = q->betaGamma;
    for (int32_t i = q->reserved; i < NEUQUANT_ENTRIES; ++i) {
        const double* e = q->network[i];
        const double distance = std::fabs(e[0] - c0) + std::fabs(e[1] - c1) + std::fabs(e[2] - c2);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
        const double biased = distance - q->bias[i];
        if (biased < bestBiased) {
            bestBiased = biased;
            bestBiasedEntry = i;
        }
        q->frequency[i] -= beta * q->frequency[i];
        q->bias[i] += betaGamma * q->frequency[i];
    }
    q->frequency[best] += beta;
    q->bias[best] -= betaGamma;
    return bestBiasedEntry;
}

inline void MoveToward(double* e, double factor, double c0, double c1, double c2) {
    e[0] -= factor * (e[0] - c0);
    e[1] -= factor * (e[1] - c1);
    e[2] -= factor * (e[2] - c2);
}

// Moves the entries within rad of the winner toward the colour, less with
// distance; the reserved entries below the winner are never reached.
void MoveNeighbours(NeuQuant* q, double alpha, int32_t rad, int32_t winner, double c0, double c1, double c2) {
    const int32_t low = winner - rad > q->reserved - 1 ? winner - rad : q->reserved - 1;
    const int32_t high = winner + rad < NEUQUANT_ENTRIES ? winner + rad : NEUQUANT_ENTRIES;
    const double square = static_cast<double>(rad) * rad;
    int32_t up = winner + 1, down = winner - 1;
    for (int32_t k = 0; up < high || down > low; ++k) {
        const double factor = alpha * (square - static_cast<double>(k) * k) / square;
        if (up < high) MoveToward(q->network[up++], factor, c0, c1, c2);
        if (down > low) MoveToward(q->network[down--], factor, c0, c1, c2);
    }
}

int32_t RadiusOf(const NeuQuant* q, int32_t biasRadius) {
    const int32_t rad = biasRadius >> q->radiusBiasShift;
    return rad <= 1 ? 0 : rad;
}

}  // namespace

int64_t NeuQuant_LearningStep(int64_t pixelCount) {
    // A prime step that does not divide the pixel count spreads the samples
    // over the whole frame.
    if (pixelCount % 499 != 0) return 499;
    if (pixelCount % 491 != 0) return 491;
    if (pixelCount % 487 != 0) return 487;
    return 503;
}

void NeuQuant_Learn(NeuQuant* q) {
    const int64_t count = q->pixelCount;
    const int64_t samples = count / q->samplingFactor;
    const int64_t delta = samples / q->cycles;
    const int32_t alphaDecrement = 30 + (q->samplingFactor - 1) / 3;
    int32_t alpha = q->initialAlpha;
    int32_t biasRadius = q->initialBiasRadius;
    int32_t rad = RadiusOf(q, biasRadius);

    const int64_t step = NeuQuant_LearningStep(count);

    const uint8_t* pixels = q->pixels.data();
    int64_t position = 0;
    for (int64_t i = 1; i <= samples; ++i) {
        const uint8_t* p = pixels + position * 4;
        const double c0 = p[2], c1 = p[1], c2 = p[0];
        if (i == 1) {
            q->network[q->seeded][0] = c0;
            q->network[q->seeded][1] = c1;
            q->network[q->seeded][2] = c2;
        }
        int32_t winner = FindReserved(q, c0, c1, c2);
        if (winner < 0) winner = Contest(q, c0, c1, c2);
        const double a = static_cast<double>(alpha) / q->initialAlpha;
        if (winner >= q->reserved) MoveToward(q->network[winner], a, c0, c1, c2);
        if (rad > 0) MoveNeighbours(q, a, rad, winner, c0, c1, c2);

        position = (position + step) % count;
        if (delta > 0 && i % delta == 0) {
            biasRadius -= biasRadius / q->radiusDecrement;
            rad = RadiusOf(q, biasRadius);
            alpha -= alpha / alphaDecrement;
        }
    }
}

// ---------------------------------------------------------------------------
// Rounding and the green index

void NeuQuant_Round(NeuQuant* q) {
    for (int32_t i = 0; i < NEUQUANT_ENTRIES; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            const double v = q->network[i][c] + 0.5;
            q->palette[i][c] = v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<int32_t>(v);
        }
        q->palette[i][3] = i;
    }
}

void NeuQuant_BuildIndex(NeuQuant* q) {
    int32_t previous = 0, runStart = 0;
    for (int32_t i = 0; i < NEUQUANT_ENTRIES; ++i) {
        // Selection sort by green, the first of equal greens kept first.
        int32_t smallest = i;
        for (int32_t j = i + 1; j < NEUQUANT_ENTRIES; ++j)
            if (q->palette[j][1] < q->palette[smallest][1]) smallest = j;
        if (smallest != i)
            for (int32_t c = 0; c < 4; ++c) std::swap(q->palette[i][c], q->palette[smallest][c]);
        const int32_t green = q->palette[i][1];
        if (green != previous) {
            q->greenIndex[previous] = (runStart + i) >> 1;
            for (int32_t g = previous + 1; g < green; ++g) q->greenIndex[g] = i;
            previous = green;
            runStart = i;
        }
    }
    q->greenIndex[previous] = (runStart + q->maxEntry) >> 1;
    for (int32_t g = previous + 1; g < 256; ++g) q->greenIndex[g] = q->maxEntry;
}

void NeuQuant_Finish(NeuQuant* q) {
    NeuQuant_Learn(q);
    NeuQuant_Round(q);
    NeuQuant_BuildIndex(q);
}

// ---------------------------------------------------------------------------
// Mapping

int32_t NeuQuant_Map(const NeuQuant* q, int32_t red, int32_t green, int32_t blue) {
    // From the green value's place in the sorted palette, outward both ways;
    // a direction stops once its green difference alone is no better.
    int32_t bestDistance = 1000, best = 0;
    int32_t up = q->greenIndex[green & 255], down = up - 1;
    while (up < NEUQUANT_ENTRIES || down >= 0) {
        if (up < NEUQUANT_ENTRIES) {
            const int32_t* p = q->palette[up];
            int32_t distance = p[1] - green;
            if (distance >= bestDistance) {
                up = NEUQUANT_ENTRIES;
            } else {
                ++up;
                distance = std::abs(distance) + std::abs(p[0] - blue);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - red);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = p[3];
                    }
                }
            }
        }
        if (down >= 0) {
            const int32_t* p = q->palette[down];
            int32_t distance = green - p[1];
            if (distance >= bestDistance) {
                down = -1;
            } else {
                --down;
                distance = std::abs(distance) + std::abs(p[0] - blue);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - red);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = p[3];
                    }
                }
            }
        }
    }
    return best;
}

void NeuQuant_GetColourMap(const NeuQuant* q, uint8_t out[NEUQUANT_ENTRIES][3]) {
    for (int32_t k = 0; k < NEUQUANT_ENTRIES; ++k) {
        const int32_t* p = q->palette[k];
        uint8_t* entry = out[p[3]];
        entry[0] = static_cast<uint8_t>(p[2]);
        entry[1] = static_cast<uint8_t>(p[1]);
        entry[2] = static_cast<uint8_t>(p[0]);
    }
}
