// The play backgrounds' scenery and effect sprites, the room backdrops and
// the sliced models: the sizes, origins and frames their drawing code relies
// on, both looks of every background at consecutive indexes, white art where
// the code tints, and the noise texture alone on its texture page.
#include "ContentTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace contenttest;

const Pack::Entry<Pack::SpriteProps>& Sprite(int32_t index) {
    if (const auto* sprite = FindSprite(index)) return *sprite;
    static const Pack::Entry<Pack::SpriteProps> none{"(none)", -1, {}};
    ADD_FAILURE() << "no sprite " << index;
    return none;
}

Pack::Image Frame(int32_t index, int32_t frame) { return Paint(Sprite(index), frame); }

// The play backgrounds' scenery sprites: each row's key and its normal look.
struct Pair {
    const char* key;
    int32_t normal;
};
const Pair kPairs[] = {{"bg_classic", 52},    {"bg_cityscape", 33}, {"bg_beach", 29},       {"bg_rocky", 55},
                       {"bg_monogreen", 50},  {"bg_desert", 35},    {"bg_lioncity", 48},    {"bg_forest", 43},
                       {"bg_holidays", 45},   {"bg_candyworld", 108}, {"bg_doggopark", 183}, {"bg_bleakwood", 31},
                       {"bg_trainingground", 63}, {"bg_rooftop", 58}, {"bg_gingerbread", 225}, {"bg_dinoplace", 37},
                       {"bg_castle", 111}};

TEST(ContentScenery, EveryBackgroundHasItsNormalAndSuddenDeathLooksAtConsecutiveIndexes) {
    for (const Pair& pair : kPairs) {
        const auto& normal = Sprite(pair.normal);
        const auto& death = Sprite(pair.normal + 1);
        SCOPED_TRACE(pair.key);
        EXPECT_EQ(death.name, normal.name + "SuddenDeath");
        for (const auto* look : {&normal, &death}) {
            // 140 units wide, standing on its bottom-left corner; frame 0
            // near, frame 1 far.
            EXPECT_EQ(look->props.width, 140);
            EXPECT_EQ(look->props.xorigin, 0);
            EXPECT_EQ(look->props.yorigin, look->props.height);
            ASSERT_EQ(look->props.frames, 2);
            const Pack::Image near = Frame(look->index, 0), far = Frame(look->index, 1);
            EXPECT_GT(OpaqueCount(near), 0);
            EXPECT_GT(OpaqueCount(far), 0);
            EXPECT_NE(near.rgba, far.rgba);
        }
        EXPECT_NE(Frame(normal.index, 0).rgba, Frame(death.index, 0).rgba);
    }
    // The effect-drawn rows share one blank scenery with both layers.
    const auto& blank = Sprite(42);
    EXPECT_EQ(blank.props.width, 140);
    EXPECT_EQ(blank.props.yorigin, blank.props.height);
    EXPECT_EQ(blank.props.frames, 2);
}

TEST(ContentScenery, EffectSpritesHaveTheFramesAndOriginsTheirDrawingNeeds) {
    enum class Origin { TopLeft, BottomLeft, Centre, BottomCentre };
    struct Row {
        int32_t index;
        int32_t frames;
        Origin origin;
        int32_t minWidth, minHeight;
    };
    const Row rows[] = {
        // Layers that scroll by their own height must cover the 140 x 190
        // panel with two copies.
        {47, 2, Origin::TopLeft, 140, 190},    {61, 2, Origin::TopLeft, 140, 190},
        {62, 2, Origin::TopLeft, 140, 190},    {67, 2, Origin::TopLeft, 140, 190},
        {68, 2, Origin::TopLeft, 140, 190},
        // Layers standing on the floor or a level, across the panel.
        {39, 2, Origin::BottomLeft, 140, 1},   {40, 2, Origin::BottomLeft, 140, 1},
        {60, 2, Origin::BottomLeft, 140, 1},   {65, 2, Origin::BottomLeft, 140, 1},
        {66, 2, Origin::BottomLeft, 140, 1},   {113, 2, Origin::BottomLeft, 140, 1},
        {462, 2, Origin::BottomLeft, 140, 1},  {463, 2, Origin::BottomLeft, 140, 1},
        // Two strides and the sudden-death dog, flipped about its feet.
        {41, 3, Origin::BottomCentre, 1, 1},
        // Ground tiles: frame 1 is the sudden-death look.
        {57, 2, Origin::TopLeft, 1, 1},        {530, 2, Origin::TopLeft, 1, 1},
        // The planet, its disc (frame 1 its mask) and the die's slices.
        {519, 2, Origin::Centre, 1, 1},        {70, 2, Origin::Centre, 1, 1},
        {181, 8, Origin::Centre, 1, 1},        {96, 1, Origin::Centre, 40, 40},
        // Backdrops tiled over rooms; the cloud edge hangs from its top.
        {9, 1, Origin::TopLeft, 1, 1},         {10, 1, Origin::TopLeft, 1, 1},
        {531, 1, Origin::TopLeft, 1, 1},       {464, 1, Origin::TopLeft, 1, 1},
    };
    for (const Row& row : rows) {
        const Pack::SpriteProps& p = Sprite(row.index).props;
        SCOPED_TRACE(row.index);
        EXPECT_GE(p.frames, row.frames);
        EXPECT_GE(p.width, row.minWidth);
        EXPECT_GE(p.height, row.minHeight);
        switch (row.origin) {
            case Origin::TopLeft: EXPECT_TRUE(p.xorigin == 0 && p.yorigin == 0); break;
            case Origin::BottomLeft: EXPECT_TRUE(p.xorigin == 0 && p.yorigin == p.height); break;
            case Origin::Centre: EXPECT_TRUE(p.xorigin == p.width / 2 && p.yorigin == p.height / 2); break;
            case Origin::BottomCentre: EXPECT_TRUE(p.xorigin == p.width / 2 && p.yorigin == p.height); break;
        }
        for (int32_t f = 0; f < row.frames; ++f) EXPECT_GT(OpaqueCount(Frame(row.index, f)), 0) << "frame " << f;
    }
    // The beat bars rise from their bottom edge, at most 5 units wide.
    const Pack::SpriteProps& bar = Sprite(54).props;
    EXPECT_LE(bar.width, 5);
    EXPECT_EQ(bar.height, 1);
    EXPECT_EQ(bar.yorigin, 1);
    // The land scrolls inside the planet's disc in two copies side by side:
    // wide enough, and its origin a disc radius in, so the copies cover it.
    const Pack::SpriteProps& disc = Sprite(70).props;
    const Pack::SpriteProps& land = Sprite(564).props;
    EXPECT_GE(land.frames, 2);
    EXPECT_GE(land.width, disc.width);
    EXPECT_GE(land.xorigin, disc.xorigin);
    EXPECT_LE(land.xorigin, land.width - disc.xorigin);
    EXPECT_EQ(land.yorigin, disc.yorigin);
}

TEST(ContentScenery, TheGachaponSlicesHaveABaseThenAGlobeAndTheOutlineMatchesThem) {
    const Pack::SpriteProps& machine = Sprite(211).props;
    const Pack::SpriteProps& outline = Sprite(212).props;
    EXPECT_GT(machine.frames, 53);
    EXPECT_EQ(outline.frames, machine.frames);
    EXPECT_EQ(machine.xorigin, machine.width / 2);
    EXPECT_EQ(machine.yorigin, machine.height / 2);
    for (int32_t f : {0, 30, 52, 53, 80}) EXPECT_GT(OpaqueCount(Frame(211, f)), 0) << f;
    // The outline is the lid's: the glass casts none, so the capsules under it show.
    EXPECT_GT(OpaqueCount(Frame(212, machine.frames - 1)), 0);
    for (int32_t f : {53, 80}) EXPECT_EQ(OpaqueCount(Frame(212, f)), 0) << f;
}

TEST(ContentScenery, TintedSpritesAreWhiteAndGrey) {
    for (int32_t index : {54, 96}) {
        const Pack::Image image = Frame(index, 0);
        bool white = false;
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            if (image.rgba[i + 3] == 0) continue;
            EXPECT_TRUE(image.rgba[i] == image.rgba[i + 1] && image.rgba[i + 1] == image.rgba[i + 2]) << index;
            white = white || image.rgba[i] == 255;
        }
        EXPECT_TRUE(white) << index;
    }
}

TEST(ContentScenery, TheFiveCheckeredTilesAreDistinctAndFoundByName) {
    const std::pair<int32_t, const char*> tiles[] = {{12, "s_BackgroundTilePurple"}, {13, "s_BackgroundTileLime"},
                                                     {14, "s_BackgroundTileBrown"},  {15, "s_BackgroundTileBlue"},
                                                     {9, "s_BackgroundTileGreen"}};
    std::set<std::vector<uint8_t>> looks;
    for (const auto& [index, name] : tiles) {
        EXPECT_EQ(Sprite(index).name, name);
        looks.insert(Frame(index, 0).rgba);
    }
    looks.insert(Frame(10, 0).rgba);
    EXPECT_EQ(looks.size(), 6u);
}

TEST(ContentScenery, TheNoiseTextureIsPackedAloneOnItsPage) {
    // The sprites are laid out on pages whatever the objects' events and
    // the rooms' creation code.
    Pack::Content content = Content();
    for (auto& room : content.rooms) room.props.creationCode = false;
    Pack::Game game;
    std::string error;
    ASSERT_TRUE(Pack::AddContent(content, {}, &game, &error)) << error;
    ASSERT_GT(game.sprites.size(), 464u);
    const Pack::Sprite& noise = game.sprites[464];
    ASSERT_EQ(noise.frames.size(), 1u);
    const Pack::PageEntry& entry = game.pageEntries[noise.frames[0]];
    EXPECT_EQ(entry.sourceWidth, 128);
    EXPECT_EQ(entry.sourceHeight, 128);
    int32_t sharing = 0;
    for (const Pack::PageEntry& other : game.pageEntries) sharing += other.texturePage == entry.texturePage;
    EXPECT_EQ(sharing, 1);
}

}  // namespace
