// Image animation of sprites that play through a sequence of their own: the
// instance's head moves by the sequence's speed, image_index follows the
// frames track step by step, a script's image_index moves the head, the
// wrap runs Animation End, and a sequence of length 0 keeps the head at 0;
// a sprite layer element shows the image of the keyframe at its head.
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "Run/Run_Step.h"
#include "Sequence/Sequence_Class.h"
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
        game.sprites = {SequenceSprite("spr_loop", SEQ_PLAY_LOOP, 8), SequenceSprite("spr_flat", SEQ_PLAY_PINGPONG, 0)};
        std::vector<uint8_t> bytes = formtest::Write(game);
        m_image = std::make_unique<formtest::ExactImage>(bytes);
        ASSERT_TRUE(LoadGameHeader(m_image->data(), m_image->size()));
        Object_ResetAll();
        for (uint32_t tag : {FormLayout::Tag::OBJT, FormLayout::Tag::SPRT}) {
            const uint32_t body = formtest::ChunkBody(bytes, tag);
            const bool read = tag == FormLayout::Tag::OBJT
                                  ? Object_Load(m_image->data() + body, formtest::ReadU32(bytes, body - 4), m_image->data())
                                  : Sprite_Load(m_image->data() + body, formtest::ReadU32(bytes, body - 4), m_image->data());
            ASSERT_TRUE(read) << GameFile_GetError();
        }
        ObjectLists();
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

}  // namespace
}  // namespace objtest
