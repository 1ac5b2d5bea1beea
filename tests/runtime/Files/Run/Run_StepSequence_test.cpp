// Image animation of sprites that play through a sequence of their own: the
// instance's head moves by the sequence's speed, image_index follows the
// frames track step by step, a script's image_index moves the head, the
// wrap runs Animation End, and a sequence of length 0 keeps the head at 0;
// a sprite layer element shows the image of the keyframe at its head.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Background/Background_Main.h"
#include "Base/Run_Frame.h"
#include "Layer/Layer_Manager.h"
#include "Run/Run_Registrars.h"
#include "support/BuiltinCall.h"
#include "Layer/Layer_Types.h"
#include "Run/Run_Step.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

#include <cmath>

namespace objtest {
namespace {

Pack::SeqChannel Image(int32_t index) {
    Pack::SeqChannel c;
    c.index = index;
    return c;
}

// A sprite of four frames whose sequence (per game frame, speed 1) shows
// image 0 on [0, 2), image 1 stretched to 5, image 3 on [5, 8).
Pack::Sprite SequenceSprite(const char* name, int32_t mode, float length) {
    Pack::Sprite sprite;
    sprite.name = name;
    sprite.frames = {0, 1, 2, 3};
    sprite.playbackSpeed = 1;
    sprite.playbackSpeedType = 1;  // per game frame
    Pack::Sequence s;
    s.loopMode = mode;
    s.length = length;
    s.playbackSpeed = 1;
    s.playbackSpeedType = 1;
    Pack::SeqTrack frames;
    frames.type = "SpriteFramesTrack";
    frames.name = "frames";
    frames.keyframes = {{0, 2, false, false, {Image(0)}}, {2, 1, true, false, {Image(1)}}, {5, 3, false, false, {Image(3)}}};
    s.tracks = {frames};
    sprite.sequence = {s};
    return sprite;
}

struct SpriteSequence : World {
    void SetUp() override {
        World::SetUp();
        Pack::Game game;
        Pack::Object object;
        object.name = "o_Anim";
        object.events = {Event(EVENT_OTHER, 7, CodeA())};
        game.objects = {object};
        game.textures.resize(1);
        game.pageEntries.resize(4);
        Pack::Sprite plain;
        plain.name = "spr_plain";
        plain.frames = {0, 1, 2, 3};
        plain.playbackSpeed = 30;
        plain.playbackSpeedType = 0;  // per second
        game.sprites = {SequenceSprite("spr_loop", SEQ_PLAY_LOOP, 8), SequenceSprite("spr_flat", SEQ_PLAY_PINGPONG, 0),
                        plain};
        // spr_loop's sequence sends the message "hit" at frame 3.
        Pack::SeqChannel hit;
        hit.messages = {"hit"};
        game.sprites[0].sequence[0].messages = {{3, 1, false, false, {hit}}};
        // A tile set of 4 animation frames of 100000 microseconds each.
        Pack::Background tiles;
        tiles.name = "ts_anim";
        tiles.tileWidth = tiles.tileHeight = 8;
        tiles.tileColumns = 1;
        tiles.tileCount = 1;
        tiles.framesPerTile = 4;
        tiles.frameLength = 100000;
        tiles.frames = {0, 0, 0, 0};
        game.backgrounds = {tiles};
        std::vector<uint8_t> bytes = formtest::Write(game);
        m_image = std::make_unique<formtest::ExactImage>(bytes);
        ASSERT_TRUE(LoadGameHeader(m_image->data(), m_image->size()));
        Object_ResetAll();
        for (uint32_t tag : {FormLayout::Tag::OBJT, FormLayout::Tag::SPRT, FormLayout::Tag::BGND}) {
            const uint32_t body = formtest::ChunkBody(bytes, tag);
            const uint32_t size = formtest::ReadU32(bytes, body - 4);
            uint8_t* base = m_image->data();
            const bool read = tag == FormLayout::Tag::OBJT   ? Object_Load(base + body, size, base)
                              : tag == FormLayout::Tag::SPRT ? Sprite_Load(base + body, size, base)
                                                             : Background_Load(base + body, size, base);
            ASSERT_TRUE(read) << GameFile_GetError();
        }
        ObjectLists();
    }
    void TearDown() override {
        Background_DeleteAll();
        World::TearDown();
    }
    int32_t AnimationEnds() const {
        int32_t n = 0;
        for (const Ran& ran : m_log) n += ran.hook == 0;
        return n;
    }
};

TEST_F(SpriteSequence, ImageIndexFollowsTheFramesTrackAndTheWrapEndsTheAnimation) {
    CInstance* a = Place(0);
    a->i_spriteindex = 0;
    a->i_imagespeed = 0.5f;
    const SequenceTrack* frames = Sprite_FramesTrack(Sprite_Data(0));
    ASSERT_NE(frames, nullptr);
    // Twenty steps of half a frame: once round the sequence of length 8 and on.
    std::vector<int32_t> endsAt;
    for (int32_t step = 1; step <= 20; ++step) {
        const float before = a->i_sequencePos;
        const int32_t ends = AnimationEnds();
        Run_AnimateInstance(a);
        const float expected = std::fmod(before + 0.5f, 8.0f);
        EXPECT_FLOAT_EQ(a->i_sequencePos, expected) << step;
        EXPECT_FLOAT_EQ(a->i_imageindex, frames->GetFrameAt(a->i_sequencePos)) << step;
        if (AnimationEnds() > ends) endsAt.push_back(step);
    }
    EXPECT_EQ(endsAt, (std::vector<int32_t>{16}));
    // Spot checks: the stretched key runs from image 1 toward image 3.
    a->i_sequencePos = 3;
    a->i_imageindex = frames->GetFrameAt(3);
    Run_AnimateInstance(a);
    EXPECT_FLOAT_EQ(a->i_imageindex, 1 + 1.5f / 3 * 2);

    // A script's image_index moves the head to that image first: image 3 of
    // 4 is three quarters through the three keyframes.
    a->i_imageindex = 3;
    Run_AnimateInstance(a);
    EXPECT_FLOAT_EQ(a->i_sequencePos, 5.75f + 0.5f);
    EXPECT_FLOAT_EQ(a->i_imageindex, 3 + 1.25f / 3);
    World::Destroy(a);
}

TEST_F(SpriteSequence, ALengthOfZeroKeepsTheHeadAtZeroWithoutAnEnd) {
    CInstance* a = Place(0);
    a->i_spriteindex = 1;
    a->i_imagespeed = 1;
    for (int32_t step = 0; step < 5; ++step) Run_AnimateInstance(a);
    EXPECT_EQ(a->i_sequencePos, 0.0f);
    EXPECT_EQ(a->i_imageindex, 0.0f);
    EXPECT_EQ(AnimationEnds(), 0);
    World::Destroy(a);
}

TEST_F(SpriteSequence, ASpriteElementShowsTheImageOfTheKeyframeAtItsHead) {
    if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
    CLayer* layer = CLayerManager::AddLayer(m_room, 0, "Assets");
    CLayerSpriteElement* e = CLayerManager::GetNewSpriteElement();
    e->m_spriteIndex = 0;
    CLayerManager::AddElement(m_room, layer, e, true);
    std::vector<float> images;
    for (int32_t step = 0; step < 10; ++step) {
        m_room->StepLayers();
        images.push_back(e->m_imageIndex);
    }
    // One frame a step through [0, 2) image 0, [2, 5) image 1, [5, 8) image 3,
    // then round again.
    EXPECT_EQ(images, (std::vector<float>{0, 1, 1, 1, 3, 3, 3, 0, 0, 1}));
}

// The layer step animates a background by its image speed (per second here:
// 0.5 / 60 a step at 60 frames per second), a plain sprite element by its
// sprite's speed, a tilemap by its tile set's frame time (1/6 of a frame a
// step, wrapping at 4); a deactivated instance ends its layer's walk.
TEST_F(SpriteSequence, TheLayerStepAnimatesBackgroundsSpritesAndTilemapsUpToADeactivatedInstance) {
    if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
    const double speed = FrameClock_GetSetFPS();
    FrameClock_SetFPS(60);
    const auto background = [](int32_t sprite, float image) {
        auto* e = static_cast<CLayerBackgroundElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_BACKGROUND));
        e->m_pBackground = new CLayerBackgroundData();
        e->m_pBackground->spriteIndex = sprite;
        e->m_pBackground->imageIndex = image;
        e->m_pBackground->imageSpeed = 0.5f;
        e->m_pBackground->speedType = 0;
        return e;
    };
    CLayer* layer = CLayerManager::AddLayer(m_room, 0, "Assets");
    CLayerBackgroundElement* back = background(2, 3.999f);
    CLayerManager::AddElement(m_room, layer, back, false);
    CLayerSpriteElement* sprite = CLayerManager::GetNewSpriteElement();
    sprite->m_spriteIndex = 2;
    sprite->m_imageIndex = 3.0f;
    CLayerManager::AddElement(m_room, layer, sprite, false);
    auto* tilemap = static_cast<CLayerTilemapElement*>(CLayerManager::GetNewElement(LAYER_ELEMENT_TILEMAP));
    tilemap->m_backgroundIndex = 0;
    CLayerManager::AddElement(m_room, layer, tilemap, false);

    // A layer whose first element is a deactivated instance.
    CLayer* held = CLayerManager::AddLayer(m_room, 10, "Held");
    CLayerBackgroundElement* heldBack = background(2, 1.0f);
    CLayerManager::AddElement(m_room, held, heldBack, false);
    CInstance* a = Place(0);
    CLayerManager::RemoveInstance(m_room, a);
    CLayerManager::AddInstanceToLayer(m_room, held, a);
    ASSERT_EQ(held->m_pFirstElement->m_type, LAYER_ELEMENT_INSTANCE);
    a->m_Instflags |= INSTANCE_DEACTIVATED;

    m_room->StepLayers();
    EXPECT_NEAR(back->m_pBackground->imageIndex, 3.999f + 0.5f / 60 - 4, 1e-5) << "wrapped by the 4 frames";
    EXPECT_FLOAT_EQ(sprite->m_imageIndex, 3.5f);
    EXPECT_NEAR(tilemap->m_animationFrame, 1.0f / 6, 1e-6);
    EXPECT_EQ(heldBack->m_pBackground->imageIndex, 1.0f);
    m_room->StepLayers();
    EXPECT_FLOAT_EQ(sprite->m_imageIndex, 0.0f) << "4.0 wraps to 0";
    for (int32_t step = 2; step < 24; ++step) m_room->StepLayers();
    EXPECT_NEAR(tilemap->m_animationFrame, 0.0f, 1e-4) << "24 steps of 1/6 wrap at 4";

    a->m_Instflags &= ~INSTANCE_DEACTIVATED;
    m_room->StepLayers();
    EXPECT_NEAR(heldBack->m_pBackground->imageIndex, 1.0f + 0.5f / 60, 1e-6);
    CLayerManager::RemoveInstance(m_room, a);
    World::Destroy(a);
    CLayerManager::RemoveLayer(m_room, held->m_id);
    CLayerManager::RemoveLayer(m_room, layer->m_id);
    FrameClock_SetFPS(speed);
}

// layer_sprite_index on a sprite with its own sequence wraps the frame into
// the frames track's keyframes and puts the head inside the keyframe of that
// frame; on any other sprite it stores the frame as given.
TEST_F(SpriteSequence, LayerSpriteIndexPutsTheHeadInTheKeyframeOfTheFrame) {
    testbuiltins::BuiltinTableSwap table;
    table.Empty();
    Room_Layers_RegisterBuiltins();
    if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
    int function = -1;
    ASSERT_TRUE(FindFunctionId("layer_sprite_index", &function));
    CLayer* layer = CLayerManager::AddLayer(m_room, 0, "Assets");
    const auto index = [&](CLayerSpriteElement* e, double frame) {
        testbuiltins::Result result;
        RValue args[2] = {testvalues::rv::Number(e->m_id), testvalues::rv::Number(frame)};
        g_BuiltinFunctions[function].m_function(result.v, nullptr, nullptr, 2, args);
        return result.v.val;
    };
    CLayerSpriteElement* sequenced = CLayerManager::GetNewSpriteElement();
    sequenced->m_spriteIndex = 0;
    CLayerManager::AddElement(m_room, layer, sequenced, true);
    CLayerSpriteElement* plain = CLayerManager::GetNewSpriteElement();
    plain->m_spriteIndex = 2;
    CLayerManager::AddElement(m_room, layer, plain, true);

    // Three keyframes: 4.5 wraps to 1.5, half way through the key at 2 of length 1.
    EXPECT_EQ(index(sequenced, 4.5), 0.0);
    EXPECT_FLOAT_EQ(sequenced->m_imageIndex, 1.5f);
    EXPECT_FLOAT_EQ(sequenced->m_sequencePos, 2.5f);
    index(sequenced, -0.25);  // wraps to 2.75: a quarter before the end of the key at 5 of length 3
    EXPECT_FLOAT_EQ(sequenced->m_imageIndex, 2.75f);
    EXPECT_FLOAT_EQ(sequenced->m_sequencePos, 5.0f + 0.75f * 3);
    index(plain, 7);
    EXPECT_FLOAT_EQ(plain->m_imageIndex, 7.0f);
    EXPECT_EQ(plain->m_sequencePos, 0.0f);
    CLayerManager::RemoveLayer(m_room, layer->m_id);
    table.Restore();
}

// An instance whose sprite plays its own sequence queues the message
// keyframes its head crosses, for its element in the current room; one on no
// layer queues nothing.
TEST_F(SpriteSequence, AnInstancesOwnSequenceQueuesTheMessagesItsHeadCrosses) {
    if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
    CLayer* layer = CLayerManager::AddLayer(m_room, 0, "Instances");
    CInstance* onLayer = Place(0);
    CLayerManager::AddInstanceToLayer(m_room, layer, onLayer);
    CInstance* offLayer = Place(0);
    for (CInstance* a : {onLayer, offLayer}) {
        a->i_spriteindex = 0;
        a->i_imagespeed = 1;
    }
    Sequence_ClearMessages();
    std::vector<int32_t> queued;
    for (int32_t step = 0; step < 6; ++step) {
        Run_AnimateInstance(onLayer);
        Run_AnimateInstance(offLayer);
        queued.push_back(SpriteMessages_Count());
    }
    EXPECT_EQ(queued.front(), 0);
    EXPECT_EQ(queued.back(), 1) << "the head passed frame 3 once, on the instance with an element";
    Sequence_ClearMessages();
    CLayerManager::RemoveInstance(m_room, onLayer);
    World::Destroy(onLayer);
    World::Destroy(offLayer);
    CLayerManager::RemoveLayer(m_room, layer->m_id);
}

}  // namespace
}  // namespace objtest
