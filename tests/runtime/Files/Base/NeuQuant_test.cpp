// The GIF frame quantiser: the learning step's stride, what one colour does
// to the network (the reserved entries included), the sorted palette with its
// green index, the mapping against an exhaustive search, and the two errors.
#include "Base/NeuQuant.h"

#include "runtime/Files/Function/Function_TestCall.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Quantiser : fntest::BuiltinTest {
    std::unique_ptr<NeuQuant> q = std::make_unique<NeuQuant>();

    // Prepares the quantiser on the pixels with the writer's sampling factor.
    void Prepare(const std::vector<uint8_t>& rgba) {
        ASSERT_TRUE(NeuQuant_Init(q.get(), 30));
        ASSERT_TRUE(NeuQuant_Prepare(q.get(), rgba.data(), static_cast<int64_t>(rgba.size() / 4)));
    }
    static std::vector<uint8_t> Solid(int64_t count, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> rgba;
        for (int64_t i = 0; i < count; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        return rgba;
    }
    static std::string Raised(const std::function<void()>& call) {
        try {
            call();
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }
};

TEST_F(Quantiser, TheLearningStepIsTheFirstPrimeNotDividingThePixelCount) {
    struct Row {
        int64_t count, step;
    } rows[] = {
        {1000, 499}, {998, 491}, {499 * 491, 487}, {499LL * 491 * 487, 503}, {499LL * 491 * 487 * 3, 503}, {503, 499},
    };
    for (const Row& row : rows) EXPECT_EQ(NeuQuant_LearningStep(row.count), row.step) << row.count;
}

TEST_F(Quantiser, OneColourMovesTheWinnersNeighboursAndLeavesBlackAndWhite) {
    // 200, 40, 90 equals no reserved entry until it seeds the background
    // entry, which then wins every sample: its neighbours above it move
    // toward the colour, the entry right above it all the way at first.
    Prepare(Solid(1000, 200, 40, 90));
    NeuQuant_Learn(q.get());
    const double colour[3] = {90, 40, 200};  // blue, green, red
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(q->network[0][c], 0.0);
        EXPECT_EQ(q->network[1][c], 255.0);
        EXPECT_EQ(q->network[2][c], colour[c]);
        EXPECT_EQ(q->network[3][c], colour[c]);
    }
    for (int32_t i = 4; i < NEUQUANT_ENTRIES; ++i) {
        const double grey = (i - 3) * 255.0 / 253;
        double before = 0, after = 0;
        for (int32_t c = 0; c < 3; ++c) {
            before += std::abs(grey - colour[c]);
            after += std::abs(q->network[i][c] - colour[c]);
        }
        // rad starts at 32: entries 3..33 are within reach, the rest stay.
        if (i <= 33) {
            EXPECT_LT(after, before) << "entry " << i;
        } else {
            EXPECT_EQ(after, before) << "entry " << i;
        }
    }

    // Black equals entry 0 exactly: entry 0 wins, and its neighbour white
    // (a reserved entry) is pulled toward black.
    q = std::make_unique<NeuQuant>();
    Prepare(Solid(1000, 0, 0, 0));
    NeuQuant_Learn(q.get());
    EXPECT_EQ(q->network[0][1], 0.0);
    EXPECT_LT(q->network[1][1], 255.0);
}

TEST_F(Quantiser, ThePaletteIsSortedByGreenIndexedAndMapsToTheNearestColour) {
    // Colour bars with a gradient below them.
    std::vector<uint8_t> rgba;
    uint32_t seed = 12345;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint8_t noise = static_cast<uint8_t>(seed >> 24);
            if (y < 24)
                rgba.insert(rgba.end(), {static_cast<uint8_t>((x / 8) & 1 ? 255 : 0),
                                         static_cast<uint8_t>((x / 8) & 2 ? 255 : 0),
                                         static_cast<uint8_t>((x / 8) & 4 ? 255 : 0), 255});
            else
                rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), noise, 255});
        }
    Prepare(rgba);
    NeuQuant_Finish(q.get());

    std::vector<bool> seen(NEUQUANT_ENTRIES, false);
    for (int32_t i = 0; i < NEUQUANT_ENTRIES; ++i) {
        if (i > 0) { EXPECT_LE(q->palette[i - 1][1], q->palette[i][1]) << i; }
        ASSERT_GE(q->palette[i][3], 0);
        ASSERT_LT(q->palette[i][3], NEUQUANT_ENTRIES);
        EXPECT_FALSE(seen[static_cast<size_t>(q->palette[i][3])]) << "entry number twice: " << q->palette[i][3];
        seen[static_cast<size_t>(q->palette[i][3])] = true;
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_GE(q->palette[i][c], 0);
            EXPECT_LE(q->palette[i][c], 255);
        }
    }
    // The green index never goes down, and a green value in the palette
    // starts its search inside its own run.
    for (int32_t g = 0; g < 256; ++g) {
        if (g > 0) { EXPECT_LE(q->greenIndex[g - 1], q->greenIndex[g]) << g; }
        int32_t first = -1, last = -1;
        for (int32_t i = 0; i < NEUQUANT_ENTRIES; ++i)
            if (q->palette[i][1] == g) {
                if (first < 0) first = i;
                last = i;
            }
        if (first >= 0) {
            EXPECT_GE(q->greenIndex[g], first) << g;
            EXPECT_LE(q->greenIndex[g], last) << g;
        }
    }

    // The colour map lists entries by their number; each pixel's index names
    // a colour no farther (summed channel differences) than any other entry.
    uint8_t map[NEUQUANT_ENTRIES][3];
    NeuQuant_GetColourMap(q.get(), map);
    for (int32_t i = 0; i < NEUQUANT_ENTRIES; ++i) {
        const int32_t* p = q->palette[i];
        EXPECT_EQ(map[p[3]][0], p[2]);
        EXPECT_EQ(map[p[3]][1], p[1]);
        EXPECT_EQ(map[p[3]][2], p[0]);
    }
    auto distance = [&](int32_t entry, int32_t r, int32_t g, int32_t b) {
        return std::abs(map[entry][0] - r) + std::abs(map[entry][1] - g) + std::abs(map[entry][2] - b);
    };
    for (int32_t n = 0; n < 4000; ++n) {
        seed = seed * 1103515245u + 12345u;
        const int32_t r = (seed >> 8) & 255, g = (seed >> 16) & 255, b = (seed >> 24) & 255;
        int32_t nearest = 1000;
        for (int32_t e = 0; e < NEUQUANT_ENTRIES; ++e) nearest = std::min(nearest, distance(e, r, g, b));
        const int32_t index = NeuQuant_Map(q.get(), r, g, b);
        ASSERT_EQ(distance(index, r, g, b), nearest) << r << "," << g << "," << b;
    }
}

TEST_F(Quantiser, ABadSamplingFactorOrATooSmallFrameRaises) {
    for (int32_t factor : {0, 31, -1})
        EXPECT_EQ(Raised([&] { NeuQuant_Init(q.get(), factor); }), "Sample must be 1..30") << factor;
    const std::vector<uint8_t> small = Solid(502, 1, 2, 3);
    ASSERT_TRUE(NeuQuant_Init(q.get(), 1));
    EXPECT_EQ(Raised([&] { NeuQuant_Prepare(q.get(), small.data(), 502); }), "Gif too small");
    const std::vector<uint8_t> enough = Solid(503, 1, 2, 3);
    EXPECT_TRUE(NeuQuant_Prepare(q.get(), enough.data(), 503));
}

}  // namespace
