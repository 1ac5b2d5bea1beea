// Track evaluation: which child wins a property, creation tracks, channel
// reads from point lists (real, colour, curves), the image-speed integral,
// point lists rebuilt only after a change; evaluated nodes and their
// matrix; keyframe counts of tracks; and the playback-mode rule for a head.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Base/Debug_Console.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Track.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Console lines caught during a test. Global because the console hook is a plain function pointer
// and cannot carry a fixture; SetUp empties it so that no test sees another's lines.
std::vector<std::string> g_lines;
void Capture(const char* line) { g_lines.emplace_back(line); }

// One keyframe as seen by one channel. Param reads the value from every channel's entry, but
// frame, length and stretch from the first channel's entry alone.
struct V {
    float frame, length;
    float value;  // a real value, or a colour's red byte
    bool stretch = false;
};

struct Evaluation : kit::KitFixture {
    void SetUp() override {
        KitFixture::SetUp();
        g_lines.clear();
        Console_SetSystemLog(&Capture);
    }
    void TearDown() override {
        // The hook is taken out before the base fixture shuts down, so lines written during that
        // shutdown do not land in g_lines.
        Console_SetSystemLog(nullptr);
        KitFixture::TearDown();
    }

    // A real (or colour) track driving a property, with one channel per
    // value list entry of each keyframe.
    static SequenceParamTrack* Param(int32_t type, int32_t property, const std::vector<std::vector<V>>& channels,
                                     int32_t interpolation = 1) {
        auto* track = static_cast<SequenceParamTrack*>(SequenceTrack_Create(type));
        track->m_subType = property;
        track->m_interpolation = interpolation;
        // The first channel's list decides how many keyframes are made, so there must be at least
        // one channel and every other list must be at least as long. A single empty list gives a
        // track with no keyframes.
        for (size_t k = 0; k < channels[0].size(); ++k) {
            KeyframeChannelMap map(1);
            for (size_t c = 0; c < channels.size(); ++c) {
                const V& v = channels[c][k];
                SequenceKeyframeData* data = SequenceKeyframeData_Create(type);
                data->m_channel = static_cast<int32_t>(c);
                // The keyframe data must be cast to the class its track type creates. A colour
                // entry fills only the low byte, red, under a full top byte: 100 becomes
                // 0xFF000064. All other types passed here are taken as real tracks.
                if (type == SEQ_TRACK_COLOUR)
                    static_cast<SequenceColourKeyframeData*>(data)->m_colour = 0xFF000000u | static_cast<uint32_t>(v.value);
                else
                    static_cast<SequenceRealKeyframeData*>(data)->m_value = v.value;
                map.Insert(static_cast<int32_t>(c), data);
            }
            const V& v = channels[0][k];
            // The map is moved into the store, so each keyframe needs the fresh one built at the
            // top of the loop.
            track->GetOwnKeyframes()->AddKeyframe(v.stretch, false, std::move(map), v.frame, v.length);
        }
        return track;
    }
    // A parent for property tracks. Its default keyframe spans frames 0 to 100, which covers the
    // heads used with it; the image-speed test passes its own span because the integral starts at
    // this keyframe.
    static SequenceTrack* Graphic(float frame = 0, float length = 100) {
        SequenceTrack* track = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
        KeyframeChannelMap map(1);
        map.Insert(0, SequenceKeyframeData_Create(SEQ_TRACK_GRAPHIC));
        track->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), frame, length);
        return track;
    }
    // Values are taken and returned by copy. Leaving them out starts from the defaults; handing
    // back an earlier result continues from it, as the creation-track test needs. All mask bits
    // are set.
    static SequenceEvalValues Evaluate(SequenceTrack* track, float head, SequenceEvalValues values = {}) {
        SequenceTrack_EvaluateChildren(track, &values, ~uint64_t{0}, head, 100);
        return values;
    }
};

TEST_F(Evaluation, TheFirstChildInFileOrderSetsAProperty) {
    SequenceTrack* graphic = Graphic();
    // Children are listed from the file's last; "first" was read first.
    graphic->AddChild(Param(SEQ_TRACK_REAL, SEQ_PROP_POSITION, {{{0, 1, 1}}, {{0, 1, 2}}}));
    graphic->AddChild(Param(SEQ_TRACK_REAL, SEQ_PROP_POSITION, {{{0, 1, 7}}, {{0, 1, 8}}}));
    // Both children drive position, with 1, 2 and 7, 8. The one added first wins on both channels,
    // and the mask holds the position bit alone.
    const SequenceEvalValues v = Evaluate(graphic, 0);
    EXPECT_EQ(v.posX, 1.0f);
    EXPECT_EQ(v.posY, 2.0f);
    EXPECT_EQ(v.setMask, uint64_t{1} << SEQ_PROP_POSITION);
}

TEST_F(Evaluation, ACreationTrackAppliesOnceButACreationOriginEveryTime) {
    SequenceTrack* graphic = Graphic();
    // Position and origin get the same keyframes, 1 at frame 0 and 5 at frame 10, so any
    // difference at head 10 comes from the property and not from the data.
    SequenceParamTrack* position = Param(SEQ_TRACK_REAL, SEQ_PROP_POSITION, {{{0, 1, 1}, {10, 1, 5}}, {{0, 1, 0}, {10, 1, 0}}});
    SequenceParamTrack* origin = Param(SEQ_TRACK_REAL, SEQ_PROP_ORIGIN, {{{0, 1, 1}, {10, 1, 5}}, {{0, 1, 0}, {10, 1, 0}}});
    position->m_isCreationTrack = origin->m_isCreationTrack = true;
    graphic->AddChild(position);
    graphic->AddChild(origin);
    SequenceEvalValues v = Evaluate(graphic, 0);
    EXPECT_EQ(v.posX, 1.0f);
    // The first result is passed back in, so this is a second evaluation of the same state and not
    // a fresh start.
    v = Evaluate(graphic, 10, v);
    EXPECT_EQ(v.posX, 1.0f);     // kept from the first evaluation
    EXPECT_EQ(v.originX, 5.0f);  // evaluated again
    // The bit is clear although posX still holds 1: a clear bit does not mean that the field is at
    // its default.
    EXPECT_FALSE(v.setMask & (uint64_t{1} << SEQ_PROP_POSITION));
}

TEST_F(Evaluation, ChannelReadsHoldAndInterpolateBetweenKeyframes) {
    // A keyframe at 10 of length 5 holding 2, then one at 20 holding 4; the
    // colour track's hold ends a frame earlier (red bytes 100 and 200).
    SequenceParamTrack* linear = Param(SEQ_TRACK_REAL, 0, {{{10, 5, 2}, {20, 1, 4}}});
    SequenceParamTrack* step = Param(SEQ_TRACK_REAL, 0, {{{10, 5, 2}, {20, 1, 4}}}, 0);
    auto* colour = static_cast<SequenceColourTrack*>(Param(SEQ_TRACK_COLOUR, 0, {{{10, 5, 100}, {20, 1, 200}}}));
    // The real track holds 2 until 15 and reaches 4 at 20, so head 17.5 gives 2 + 2 * 2.5 / 5 = 3.
    // The colour track starts to rise at 14: head 15 gives 100 + 100 * 1 / 6 = 116.67, cut to 116,
    // and 17.5 gives 158.33, cut to 158. Without interpolation 2 stays until the next keyframe at
    // 20.
    struct Case {
        float head;
        float linear, step;
        uint32_t red;
    } cases[] = {
        {5, 2, 2, 100},  // before the first point: the first value
        {10, 2, 2, 100}, {14, 2, 2, 100}, {15, 2, 2, 116},
        {17.5f, 3, 2, 158}, {20, 4, 4, 200}, {30, 4, 4, 200},
    };
    for (const Case& c : cases) {
        float value = -1;
        ASSERT_TRUE(linear->Evaluate(0, &value, c.head, 100));
        EXPECT_FLOAT_EQ(value, c.linear) << c.head;
        ASSERT_TRUE(step->Evaluate(0, &value, c.head, 100));
        EXPECT_FLOAT_EQ(value, c.step) << c.head;
        uint32_t packed = 0;
        ASSERT_TRUE(colour->EvaluateColour(&packed, c.head, 100));
        EXPECT_EQ(packed & 0xFFu, c.red) << c.head;
        // Both keyframes have a top byte of 0xFF, so interpolating between them must leave it
        // unchanged.
        EXPECT_EQ(packed >> 24, 0xFFu) << c.head;
    }
    // A keyframe of length 1 or less adds one point.
    SequenceParamTrack* shortKey = Param(SEQ_TRACK_REAL, 0, {{{3, 1, 9}}});
    float value;
    // The read comes before the count check because reading is what fills the channel's point
    // list.
    ASSERT_TRUE(shortKey->Evaluate(0, &value, 3, 100));
    EXPECT_EQ(shortKey->m_channels[0].count, 1);
}

TEST_F(Evaluation, PointListsAreRebuiltOnlyAfterTheirKeyframesChange) {
    SequenceTrack* graphic = Graphic();
    auto* position = Param(SEQ_TRACK_REAL, SEQ_PROP_POSITION, {{{0, 10, 1}, {10, 1, 5}}, {{0, 1, 0}, {10, 1, 0}}});
    graphic->AddChild(position);
    Evaluate(graphic, 0);
    // Taken after the first evaluation, since that one has to build the lists. From here on the
    // counter must stand still until a keyframe changes.
    const int64_t built = position->m_pointRebuilds;
    for (float head = 1; head < 10; ++head) Evaluate(graphic, head);
    EXPECT_EQ(position->m_pointRebuilds, built);
    // A keyframe added makes the next read rebuild, once.
    auto* data = static_cast<SequenceRealKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_REAL));
    data->m_value = 9;
    KeyframeChannelMap map(1);
    map.Insert(0, data);
    // The keyframe goes straight into the store and nothing tells the track about it; the track
    // has to notice the change on its next read.
    position->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), 20, 1);
    EXPECT_EQ(Evaluate(graphic, 20).posX, 9.0f);
    // Only growth is checked here, not by how much. The exact check follows, where one more read
    // must leave the counter alone.
    EXPECT_GT(position->m_pointRebuilds, built);
    const int64_t rebuilt = position->m_pointRebuilds;
    Evaluate(graphic, 11);
    EXPECT_EQ(position->m_pointRebuilds, rebuilt);
}

// A curve's x runs from 0 to 1 over the keyframe's length. With length 10, head 5 is x = 0.5, and
// the line from 0 to 255 gives 127.5, cut to 127 or 0x7F. The curve has one channel, so all four
// colour bytes take that value; head 10 gives 0xFF in each.
TEST_F(Evaluation, ACurveWithOneChannelDrivesEveryChannelOfAColourTrack) {
    auto* colour = static_cast<SequenceColourTrack*>(SequenceTrack_Create(SEQ_TRACK_COLOUR));
    colour->m_interpolation = 1;
    auto* data = static_cast<SequenceColourKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_COLOUR));
    data->m_embedded = true;
    auto* curve = new AnimationCurve();
    auto* channel = new AnimationCurveChannel();
    auto* p0 = new CurvePoint();
    auto* p1 = new CurvePoint();
    p1->m_x = 1;
    p1->m_value = 255;
    channel->SetPoints({p0, p1});
    curve->SetChannels({channel});
    data->SetEmbeddedCurve(curve);
    KeyframeChannelMap map(1);
    map.Insert(0, data);
    colour->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), 0, 10);
    uint32_t packed = 0;
    ASSERT_TRUE(colour->EvaluateColour(&packed, 5, 100));
    EXPECT_EQ(packed, 0x7F7F7F7Fu);
    ASSERT_TRUE(colour->EvaluateColour(&packed, 10, 100));
    EXPECT_EQ(packed, 0xFFFFFFFFu);

    // A curve index naming no curve: one line, no points.
    auto* real = Param(SEQ_TRACK_REAL, 0, {{{0, 4, 1}}});
    // The index is set directly on the finished keyframe, before any read has built points from
    // it.
    static_cast<SequenceRealKeyframeData*>(real->GetOwnKeyframes()->At(0)->FirstChannel())->m_curveIndex = 999;
    float value;
    EXPECT_FALSE(real->Evaluate(0, &value, 1, 100));
    // Comparing the whole list also shows that the embedded curve above logged nothing.
    EXPECT_EQ(g_lines, (std::vector<std::string>{"Could not find anim curve."}));
}

TEST_F(Evaluation, ImageSpeedAdvancesFramesFromTheOwnersKeyframe) {
    // The parent's keyframe starts at 10 and the speed is 2, so at head 16 the sprite has advanced
    // (16 - 10) * 2 = 12 frames. Counting from frame 0 would give 32.
    SequenceTrack* graphic = Graphic(10, 20);
    graphic->AddChild(Param(SEQ_TRACK_REAL, SEQ_PROP_IMAGE_SPEED, {{{10, 1, 2}}}));
    SequenceEvalValues v = Evaluate(graphic, 16);
    EXPECT_EQ(v.imageSpeed, 2.0f);
    EXPECT_EQ(v.speedAdvancedFrames, 12.0f);
    EXPECT_EQ(v.flags & SEQ_EVAL_IMAGE_SPEED_SET, SEQ_EVAL_IMAGE_SPEED_SET);
    // Before the owner's keyframe nothing is integrated.
    EXPECT_EQ(Evaluate(graphic, 5).speedAdvancedFrames, -1.0f);
    // Linear between two points: the area of the trapezoid.
    auto* speed = Param(SEQ_TRACK_REAL, 0, {{{0, 1, 0}, {10, 1, 10}}});
    float area = -1;
    // This read builds the point list that the integral works on. The value it leaves in area is
    // overwritten by the next call.
    speed->Evaluate(0, &area, 0, 100);
    ASSERT_TRUE(speed->IntegrateChannel(0, &area, 0, 10));
    // Speed rises from 0 to 10 over ten frames, so the area is 10 * 10 / 2 = 50.
    EXPECT_FLOAT_EQ(area, 50.0f);
}

TEST_F(Evaluation, ChildrenThatGiveNoValueStillSetTheirBitAndDisabledOnesNothing) {
    SequenceTrack* graphic = Graphic();
    // Three children that supply no value, for different reasons: a bool track without keyframes,
    // a disabled track and a real track without keyframes. The first and third still claim their
    // property's bit while the field keeps its default.
    SequenceTrack* flag = SequenceTrack_Create(SEQ_TRACK_BOOL);
    flag->m_subType = SEQ_PROP_ROTATION;
    graphic->AddChild(flag);
    SequenceParamTrack* scale = Param(SEQ_TRACK_REAL, SEQ_PROP_SCALE, {{{0, 1, 3}}, {{0, 1, 3}}});
    // This track does have keyframes, with the value 3, so scaleX staying at 1 shows that the
    // modifier stops it and not a lack of data.
    scale->AddModifier(SEQ_MODIFIER_DISABLED, -1);
    graphic->AddChild(scale);
    SequenceParamTrack* empty = Param(SEQ_TRACK_REAL, SEQ_PROP_GAIN, {{}});
    graphic->AddChild(empty);
    const SequenceEvalValues v = Evaluate(graphic, 0);
    EXPECT_EQ(v.setMask, (uint64_t{1} << SEQ_PROP_ROTATION) | (uint64_t{1} << SEQ_PROP_GAIN));
    EXPECT_EQ(v.rotation, 0.0f);
    EXPECT_EQ(v.scaleX, 1.0f);
    EXPECT_EQ(v.gain, 1.0f);
}

TEST_F(Evaluation, KeyframeCountsFollowLinksAndStorelessTracksHaveNone) {
    SequenceTrack* group = SequenceTrack_Create(SEQ_TRACK_GROUP);
    // A group track has no keyframe store at all, so its count is 0 and its store pointer is null.
    // Code that walks a track's own keyframes has to allow for the null.
    EXPECT_EQ(group->GetKeyframeCount(), 0);
    EXPECT_EQ(group->GetOwnKeyframes(), nullptr);
    SequenceTrack* target = Param(SEQ_TRACK_REAL, 0, {{{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}});
    SequenceTrack* linked = SequenceTrack_Create(SEQ_TRACK_REAL);
    // The linked track has no keyframes of its own, so the count of 5 can only come from the
    // target, found by its id.
    linked->AddModifier(SEQ_MODIFIER_LINK, target->m_id);
    EXPECT_EQ(linked->GetKeyframeCount(), 5);
    // A link to no live track: the track's own keyframes.
    SequenceTrack* dangling = SequenceTrack_Create(SEQ_TRACK_REAL);
    dangling->AddModifier(SEQ_MODIFIER_LINK, -77);
    // The chain ends at the track itself, not at null, when the link leads nowhere.
    EXPECT_EQ(dangling->LinkChainEnd(), dangling);
}

TEST_F(Evaluation, ANewNodeHoldsTheDefaultsAndItsMatrixMovesScalesAndTurns) {
    SequenceEvalNode* node = new SequenceEvalNode();
    const SequenceEvalValues& v = node->m_values;
    // One check for four fields that each default to 1.
    EXPECT_EQ(v.scaleX * v.imageSpeed * v.gain * v.pitch, 1.0f);
    EXPECT_EQ(v.falloff, 0.0f);
    EXPECT_EQ(v.evaluatedHead, -1.0f);
    EXPECT_EQ(std::vector<float>(v.colourMultiply, v.colourMultiply + 4), std::vector<float>(4, 1.0f));
    EXPECT_EQ(v.text.glowEnd, 32.0f);
    EXPECT_EQ(v.text.shadowColour, 0xFF000000u);

    node->m_values.posX = 10;
    // Writing the fields directly does not touch the matrix, so it has to be rebuilt before it is
    // read. A script write to posx does this by itself.
    node->RebuildMatrix();
    const float* m = node->m_values.matrix;
    EXPECT_EQ(m[12], 10.0f);
    // With no scale or rotation the diagonal is four ones.
    EXPECT_EQ(m[0] + m[5] + m[10] + m[15], 4.0f);

    // Rotated by 90 degrees about an origin of (5, 0): the origin point
    // lands on the position.
    node->m_values.posX = 20;
    node->m_values.posY = 30;
    node->m_values.rotation = 90;
    node->m_values.originX = 5;
    node->RebuildMatrix();
    // A point is a row multiplied from the left, so the translation sits in elements 12 and 13.
    // The origin is subtracted first: (5, 0) becomes (0, 0), which scaling and turning leave in
    // place, and the position then moves it to (20, 30).
    const float x = 5 * m[0] + 0 * m[4] + m[12];
    const float y = 5 * m[1] + 0 * m[5] + m[13];
    // The tolerance is needed because 90 degrees in radians is not exact in floating point, so its
    // cosine is not exactly 0.
    EXPECT_NEAR(x, 20.0f, 1e-4);
    EXPECT_NEAR(y, 30.0f, 1e-4);
}

// The float's bit pattern. Comparing floats directly would treat -0 and +0 as equal, and the tests
// below must tell them apart. Copying the bytes is the well-defined way to read them.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The matrix the walk and the setters build equals, in every bit, the
// product identity x T(-origin) x S x R x T(position), zero signs included.
TEST_F(Evaluation, TheNodesMatrixIsTheProductOfItsStepsBitForBit) {
    const struct {
        float posX, posY, scaleX, scaleY, rotation, originX, originY;
    } rows[] = {
        {20, 30, 1.5f, 1, 30, 5, 0},  // the translation rounds as the product does
        {-7.25f, 13, 0.3f, 2.7f, 123.4f, -3.5f, 11.1f},
        {1e4f, -2e3f, 3.3f, -0.7f, -271, 64.5f, 33.3f},
        {0, 0, 1, 1, 0, 0, 0},
        {5, 6, 0, 0, 45, 2, 3},      // scale 0: zeros of either sign
        {0, 0, -0.0f, 1, 180, 0, 0},
        {0, 0, 2, 2, 90, 0, 0},
        {-0.0f, -0.0f, 1, -1, 0, 0, 1},
    };
    // One node is reused for all rows, so each row has to write all seven fields or it would
    // inherit some from the row before.
    SequenceEvalNode* node = new SequenceEvalNode();
    for (const auto& r : rows) {
        SequenceEvalValues& v = node->m_values;
        v.posX = r.posX;
        v.posY = r.posY;
        v.scaleX = r.scaleX;
        v.scaleY = r.scaleY;
        v.rotation = r.rotation;
        v.originX = r.originX;
        v.originY = r.originY;
        node->RebuildMatrix();
        // Starts as the identity because BuildMatrix multiplies its steps onto whatever matrix it
        // is given.
        float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        SequenceEvalNode::BuildMatrix(want, r.posX, r.posY, r.scaleX, r.scaleY, r.rotation, r.originX, r.originY);
        // All 16 elements are compared, so that a shortcut in RebuildMatrix which rounds
        // differently or flips the sign of a zero fails on the exact element.
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(Bits(v.matrix[i]), Bits(want[i]))
                << "element " << i << ": " << v.matrix[i] << " against " << want[i] << " (scale " << r.scaleX
                << ", rotation " << r.rotation << ", origin " << r.originX << ")";
    }
}

// Mode 0 clamps and finishes only when the head leaves by the end it is moving towards, so 31
// going back is clamped to 30 without finishing. Mode 1 adds or removes whole lengths: 31 gives 1
// and -1 gives 29. Mode 2 reflects: 31 gives 60 - 31 = 29 and turns back, while 61 is a full trip
// there and back plus 1, so it keeps its direction.
TEST_F(Evaluation, TheHeadWrapsByThePlaybackModeAndALengthOfZeroKeepsItAtZero) {
    struct Case {
        const char* what;
        int32_t mode;
        float length, head, direction;
        float wantHead, wantDirection;
        bool finished, wrapped;
    } cases[] = {
        {"once past the end", 0, 30, 31, 1, 30, 1, true, true},
        {"once past the end going back", 0, 30, 31, -1, 30, -1, false, false},
        {"once below 0 going back", 0, 30, -1, -1, 0, -1, true, true},
        {"once inside", 0, 30, 12, 1, 12, 1, false, false},
        {"loop past the end", 1, 30, 31, 1, 1, 1, false, true},
        {"loop below 0", 1, 30, -1, -1, 29, -1, false, true},
        {"ping-pong past the end turns back", 2, 30, 31, 1, 29, -1, false, true},
        {"ping-pong below 0 turns forward", 2, 30, -1, -1, 1, 1, false, true},
        {"ping-pong two lengths on", 2, 30, 61, 1, 1, 1, false, true},
        {"ping-pong a huge head stays finite", 2, 30, 3e38f, 1, 20, 1, false, true},
        {"loop of length 0", 1, 0, 0.5f, 1, 0, 1, false, false},
        {"ping-pong of length 0", 2, 0, 0.5f, 1, 0, 1, false, false},
        {"once of length 0 reaches its end", 0, 0, 0.5f, 1, 0, 1, true, true},
    };
    for (const Case& c : cases) {
        auto* sequence = new CSequence();
        sequence->m_loopmode = c.mode;
        sequence->m_length = c.length;
        float head = c.head, direction = c.direction;
        bool finished = false, wrapped = false;
        Sequence_WrapHeadPosition(sequence, &head, &direction, &finished, &wrapped);
        // A head near the top of the float range must not become infinite or NaN on the way
        // through the wrap.
        EXPECT_TRUE(std::isfinite(head)) << c.what;
        // At 3e38 neighbouring floats lie far more than 30 apart, so no exact position is expected
        // there. Such a head is held to the range, direction and flag checks only.
        if (std::fabs(c.head) < 1e6f) {
            EXPECT_FLOAT_EQ(head, c.wantHead) << c.what;
        }
        EXPECT_GE(head, 0.0f) << c.what;
        // Together with the check above, this pins the head to exactly 0 when the length is 0.
        EXPECT_LE(head, c.length) << c.what;
        EXPECT_EQ(direction, c.wantDirection) << c.what;
        EXPECT_EQ(finished, c.finished) << c.what;
        EXPECT_EQ(wrapped, c.wrapped) << c.what;
    }
    // A looping head is wrapped into [0, length) as frame positions are
    // everywhere, to the bit: +0 for a whole number of lengths back, and one
    // rounding of the remainder for an overshoot of several lengths.
    const struct {
        // The hexadecimal constants state the expected float exactly. 3.563 less two lengths of
        // 1.37 is about 0.823, and -3.563 plus three lengths is about 0.547; removing one length
        // at a time could round at each step and miss the last bit.
        float length, head, wrapped;
    } loops[] = {
        {1, -1, 0.0f},
        {30, -30, 0.0f},
        {1.37f, 3.563f, 0x1.a5603cp-1f},
        {60, -0.5f, 59.5f},
        {1.37f, -3.563f, 0x1.181064p-1f},
    };
    for (const auto& l : loops) {
        CSequence* sequence = new CSequence();
        sequence->m_loopmode = SEQ_PLAY_LOOP;
        sequence->m_length = l.length;
        float head = l.head, direction = 1;
        bool finished = false, wrapped = false;
        Sequence_WrapHeadPosition(sequence, &head, &direction, &finished, &wrapped);
        // Bits are compared because -30 with a length of 30 must give +0, and an ordinary
        // comparison would accept -0 too.
        EXPECT_EQ(Bits(head), Bits(l.wrapped)) << "length " << l.length << " head " << l.head << " gives " << head;
        // Landing exactly on 0 from a whole number of lengths back still counts as a wrap.
        EXPECT_TRUE(wrapped);
    }
}

}  // namespace
