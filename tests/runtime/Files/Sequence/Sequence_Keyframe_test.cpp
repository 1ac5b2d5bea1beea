// Keyframe stores: insertion order and capacity, the image of a sprite-frames
// track at a head, keyframe spans, and the keyframes a moving head crosses in
// each playback mode.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Sequence/Sequence_Keyframe.h"
#include "Sequence/Sequence_PathMap.h"
#include "Sequence/Sequence_Track.h"

#include <utility>
#include <vector>

namespace {

// Each row becomes one keyframe in Store. Rows are brace-initialised by position, so {0, 4, false,
// 3} is frame 0, length 4, not stretched, image 3; reordering the members would silently change
// the meaning of the tables below.
struct K {
    float frame, length;
    bool stretch;
    int32_t image;  // -1: a keyframe without an occupied channel
};

struct Keyframes : kit::KitFixture {
    SequenceTrack* track = nullptr;

    // Builds a new track on each call and leaves it in track, which the GetFrameAt test reads
    // afterwards instead of the returned store.
    SequenceKeyframeStore* Store(const std::vector<K>& keys) {
        track = SequenceTrack_Create(SEQ_TRACK_SPRITEFRAMES);
        for (const K& k : keys) {
            KeyframeChannelMap map(1);
            // Image -1 leaves the map empty, so the keyframe has a span but no channel data.
            if (k.image >= 0) {
                auto* data = new SequenceSpriteFramesKeyframeData();
                data->m_channel = 0;
                data->m_imageIndex = k.image;
                map.Insert(0, data);
            }
            // AddKeyframe refuses a frame the store already holds, so a table with two rows at one
            // frame fails here.
            EXPECT_TRUE(track->GetOwnKeyframes()->AddKeyframe(k.stretch, false, std::move(map), k.frame, k.length));
        }
        return track->GetOwnKeyframes();
    }
};

TEST_F(Keyframes, KeyframesKeepFrameOrderAndTheArrayDoublesFromOne) {
    SequenceKeyframeStore* store = Store({});
    std::vector<int32_t> capacities;
    // The frames arrive out of order: 0 has to go in front of 10, and 5 between them. The third
    // keyframe needs a third slot, which takes the array from 2 to 4.
    for (float frame : {10.0f, 0.0f, 5.0f}) {
        // Only the keyframe at 5 is disabled, so the check on At(1) shows that the flag stayed
        // with its keyframe.
        store->AddKeyframe(false, frame == 5.0f, KeyframeChannelMap(1), frame, 1);
        capacities.push_back(store->m_capacity);
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_FALSE(store->AddKeyframe(false, false, KeyframeChannelMap(1), 5, 1));
    ASSERT_EQ(store->GetKeyframeCount(), 3);
    EXPECT_EQ(store->At(0)->m_frame, 0.0f);
    EXPECT_EQ(store->At(1)->m_frame, 5.0f);
    EXPECT_EQ(store->At(2)->m_frame, 10.0f);
    EXPECT_TRUE(store->At(1)->m_disabled);
}

TEST_F(Keyframes, GetFrameAtInterpolatesTowardTheNextKeyframesImage) {
    // Here image is the expected result, -1 where none applies. Head 2 is halfway through a span
    // of 4: images 3 and 7 give 5, and a lone image 3 heads for 4 and gives 3.5. The stretched key
    // at 6 gains one image per frame, so head 8.5 gives 1 + 2.5 = 3.5.
    struct Case {
        const char* what;
        std::vector<K> keys;
        float head;
        float image;
    } cases[] = {
        {"between two keys", {{0, 4, false, 3}, {4, 4, false, 7}}, 2, 5},
        {"one key: toward the next image", {{0, 4, false, 3}}, 2, 3.5f},
        {"the span is half-open", {{0, 4, false, 3}}, 4, -1},
        {"length 0 covers nothing", {{0, 0, false, 1}}, 0, -1},
        {"stretched last key of length 0: one image per frame", {{6, 0, true, 1}}, 8.5f, 3.5f},
        {"before the first key", {{2, 4, false, 3}}, 1, -1},
        {"no keys", {}, 0, -1},
        {"a key without data takes the next key's image", {{0, 2, false, -1}, {2, 2, false, 6}}, 1, 6},
        {"a last key without data", {{0, 2, false, 5}, {2, 2, false, -1}}, 3, -1},
    };
    for (const Case& c : cases) {
        Store(c.keys);
        EXPECT_FLOAT_EQ(track->GetFrameAt(c.head), c.image) << c.what;
    }
}

TEST_F(Keyframes, AStretchedKeyframeReachesTheNextAndTheLastHasNoEnd) {
    SequenceKeyframeStore* store = Store({{0, 1, true, 0}, {10, 1, true, 1}, {20, 1, true, 2}});
    // Head 5 is past the first keyframe's own end at 1 and still finds it, because stretching
    // carries it to 10. Head 35 is beyond the sequence length of 30 and still finds the last one,
    // while -1 lies before the first.
    const std::pair<float, int32_t> rows[] = {{5, 0}, {15, 1}, {25, 2}, {35, 2}, {-1, -1}};
    for (auto [head, index] : rows) EXPECT_EQ(store->FindKeyframeAt(head, 30), index) << head;
    EXPECT_EQ(Store({{10, 0, true, 0}})->FindKeyframeAt(1000, 30), 0);
    // A head exactly at the length finds a last keyframe ending there.
    SequenceKeyframeStore* ending = Store({{0, 5, false, 0}, {5, 5, false, 1}});
    // The second keyframe covers 5 up to but not including 10. Head 10 therefore finds it only
    // when the sequence length passed in is also 10.
    EXPECT_EQ(ending->FindKeyframeAt(10, 10), 1);
    EXPECT_EQ(ending->FindKeyframeAt(10, 12), -1);
}

TEST_F(Keyframes, TheRangesAHeadCrossesFollowThePlaybackMode) {
    // Keys at 2, 50, 92 and 99 of a sequence of length 100, each 1 long.
    SequenceKeyframeStore* store = Store({{2, 1, false, 0}, {50, 1, false, 0}, {92, 1, false, 0}, {99, 1, false, 0}});
    // The arrays hold up to two index ranges in the direction of travel, with -1 for an absent
    // one. Looping from 90 to 5 crosses 92 and 99 (indices 2 to 3), then wraps and crosses 2
    // (index 0).
    struct Case {
        const char* what;
        int32_t mode;
        float step;  // frames per step
        float from, to, direction;
        bool found;
        int32_t first[2], last[2];
    } cases[] = {
        {"one-shot forward", 0, 1, 40, 95, 1, true, {1, -1}, {2, -1}},
        {"one-shot backward: start at the higher index", 0, 1, 95, 40, -1, true, {2, -1}, {1, -1}},
        {"loop forward past the end", 1, 1, 90, 5, 1, true, {2, 0}, {3, 0}},
        {"loop backward past 0", 1, 1, 3, 95, -1, true, {0, 3}, {0, 3}},
        {"ping-pong forward moving back: a bounce at 0", 2, 1, 3, 2, 1, true, {0, -1}, {0, -1}},
        {"ping-pong forward less than 0.99 of a step: a bounce", 2, 1, 3, 3.5f, 1, true, {0, 0}, {0, 0}},
        {"ping-pong forward a whole step", 2, 1, 49, 51, 1, true, {1, -1}, {1, -1}},
        {"nothing crossed", 0, 1, 10, 20, 1, false, {-1, -1}, {-1, -1}},
    };
    for (const Case& c : cases) {
        // Both arrays start unset, so the call must write all four entries even when it returns
        // false: the last case expects -1 in each.
        int32_t first[2], last[2];
        const bool found = store->GetKeyframeIndexRange(c.mode, first, last, 0, 0, 1.0f / c.step, 100, c.from, c.to,
                                                        c.direction);
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(std::vector<int32_t>(first, first + 2), std::vector<int32_t>(c.first, c.first + 2)) << c.what;
        EXPECT_EQ(std::vector<int32_t>(last, last + 2), std::vector<int32_t>(c.last, c.last + 2)) << c.what;
    }
}

TEST_F(Keyframes, AKeyframeEndingAtTheLowEndCountsOnlyWhenThatEndIsClosed) {
    // A keyframe [0, 4) and one at 6: moving between 4 and 7.
    SequenceKeyframeStore* store = Store({{0, 4, false, 0}, {6, 1, false, 0}});
    // start is the keyframe met first in the direction of travel. Going from 7 to 4 leaves out the
    // one that ends at 4, so start and end are both 1; going from 7 to 0 meets index 1 and then 0.
    struct Case {
        const char* what;
        float from, to, direction, length;
        int32_t boundary;
        int32_t start, end;
    } cases[] = {
        {"forward: the low end is closed", 4, 7, 1, 10, 0, 0, 1},
        {"backward: the low end is open", 7, 4, -1, 10, 0, 1, 1},
        {"backward to 0 with the boundary flag: closed", 7, 0, -1, 10, 1, 1, 0},
    };
    for (const Case& c : cases) {
        int32_t start = -1, end = -1;
        EXPECT_TRUE(store->FindKeyframesBetween(&start, &end, c.boundary, c.from, c.to, c.direction, c.length)) << c.what;
        EXPECT_EQ(start, c.start) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
    }
}

TEST_F(Keyframes, AStoreChangesOnlyWhenSomethingUnderItIsTouched) {
    SequenceKeyframeStore* store = Store({{0, 1, false, 0}});
    const int64_t stamp = store->m_changeStamp;
    EXPECT_FALSE(store->IsChangedSince(stamp));
    // A data object touched after the store's stamp shows through its keyframe.
    store->At(0)->FirstChannel()->Touch();
    EXPECT_TRUE(store->IsChangedSince(stamp));
}

TEST_F(Keyframes, APathMapFindsEveryPathAfterItGrows) {
    SequenceKeyframeStore* store = Store({{0, 1, false, 0}, {1, 1, false, 0}, {2, 1, false, 0}});
    SeqTrackPathMap<int32_t> map(2);
    std::vector<SeqTrackPath> paths;
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t b = 0; b < 3; ++b) paths.push_back({store->At(a), store->At(b)});
    // A path of one keyframe is an entry of its own beside the nine pairs, three of which begin
    // with the same keyframe.
    paths.push_back({store->At(1)});
    for (size_t i = 0; i < paths.size(); ++i) map.Insert(paths[i], static_cast<int32_t>(i));
    EXPECT_EQ(map.Count(), 10);
    EXPECT_EQ(map.Capacity(), 16);  // from 2, doubled each time the count passed 60 percent
    for (size_t i = 0; i < paths.size(); ++i) {
        ASSERT_NE(map.Find(paths[i]), nullptr) << i;
        EXPECT_EQ(*map.Find(paths[i]), static_cast<int32_t>(i));
    }
    // Pairs starting with this keyframe are in the map, but the keyframe alone was not inserted,
    // so a prefix must not match.
    EXPECT_EQ(map.Find({store->At(2)}), nullptr);
}

}  // namespace
