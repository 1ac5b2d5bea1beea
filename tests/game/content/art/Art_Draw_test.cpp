// The pixel-art drawing helpers: shapes stay symmetric, passes touch only the
// pixels they name, turns and mirrors move pixels where they should.
#include "art/Art_Draw.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kA = 0xFF0000FFu, kB = 0xFF00FF00u, kC = 0xFFFF0000u;

// The image as rows of characters: '.' clear, 'a' kA, 'b' kB, 'c' kC.
std::string Rows(const Pack::Image& image) {
    std::string out;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t c = art::Get(image, x, y);
            out += c == 0 ? '.' : c == kA ? 'a' : c == kB ? 'b' : c == kC ? 'c' : '?';
        }
        out += '|';
    }
    return out;
}

TEST(ArtDraw, AnEvenDiscCentredBetweenPixelsIsSymmetric) {
    Pack::Image image(6, 6);
    art::Disc(image, 3.0f, 3.0f, 2.6f, kA);
    EXPECT_EQ(Rows(image), "..aa..|.aaaa.|aaaaaa|aaaaaa|.aaaa.|..aa..|");
}

TEST(ArtDraw, PassesChangeOnlyThePixelsTheyName) {
    struct Case {
        const char* name;
        void (*pass)(Pack::Image&);
        const char* rows;
    };
    const Case cases[] = {
        {"outline", [](Pack::Image& i) { art::Outline(i, kB); }, ".....|..b..|.bab.|..b..|.....|"},
        {"outline with diagonals", [](Pack::Image& i) { art::Outline(i, kB, true); }, ".....|.bbb.|.bab.|.bbb.|.....|"},
        {"outline inside", [](Pack::Image& i) { art::OutlineInside(i, kB); }, ".....|.....|..b..|.....|.....|"},
    };
    for (const Case& c : cases) {
        Pack::Image image(5, 5);
        art::Plot(image, 2, 2, kA);
        c.pass(image);
        EXPECT_EQ(Rows(image), c.rows) << c.name;
    }
}

TEST(ArtDraw, TonesLightTheTopLeftAndShadeTheBottomRight) {
    Pack::Image image(5, 5);
    art::Rect(image, 1, 1, 3, 3, kA);
    art::Tones(image, kA, kB, kC);
    EXPECT_EQ(Rows(image), ".....|.bbc.|.bac.|.ccc.|.....|");
}

TEST(ArtDraw, TurnsAndMirrorsMoveEachPixelWhereItBelongs) {
    Pack::Image image(3, 2);
    art::Plot(image, 0, 0, kA);
    art::Plot(image, 2, 1, kB);
    EXPECT_EQ(Rows(art::Rotated90(image, 1)), ".a|..|b.|");
    EXPECT_EQ(Rows(art::Rotated90(image, 2)), "b..|..a|");
    EXPECT_EQ(Rows(art::Rotated90(image, -1)), ".b|..|a.|");
    EXPECT_EQ(Rows(art::FlippedX(image)), "..a|b..|");
    EXPECT_EQ(Rows(art::Rotated(image, 180.0f, 1.5f, 1.0f)), "b..|..a|");
    art::MirrorLeftToRight(image);
    EXPECT_EQ(Rows(image), "a.a|...|");
}

TEST(ArtDraw, PolygonsFillPixelCentresOnceAndClipAtTheEdges) {
    Pack::Image image(4, 4);
    art::Polygon(image, {{-2, 1}, {3, 1}, {3, 3}, {-2, 3}}, kA);
    EXPECT_EQ(Rows(image), "....|aaa.|aaa.|....|");
    art::Line(image, 0, 0, 3, 3, kB);
    EXPECT_EQ(Rows(image), "b...|aba.|aab.|...b|");
}

TEST(ArtDraw, SmoothedGrowthFillsTheStepsOfADiagonal) {
    // An L of three pixels: the step's inner corner is half filled and the
    // outer corner cut, so the diagonal loses its staircase.
    Pack::Image image(2, 2);
    art::Plot(image, 0, 0, kA);
    art::Plot(image, 0, 1, kA);
    art::Plot(image, 1, 1, kA);
    EXPECT_EQ(Rows(art::Smoothed2x(image)), "aa..|aaa.|aaaa|.aaa|");
}

}  // namespace
