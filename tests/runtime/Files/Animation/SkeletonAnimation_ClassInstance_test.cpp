// A skeleton instance driven in frames: steps, wraps and rewinds, mixes and
// cuts, a zero-length animation, frame counts, skins, copies, and the
// animation events 58 and 59 run on an instance.
#include "runtime/Files/Animation/SkeletonTestSupport.h"
#include "runtime/Files/Object/ObjectTestSupport.h"

#include "Code/Code_MainConvert.h"
#include "Base/Run_Frame.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Variable/Variable_BuiltIn.h"

#include <cmath>

namespace {

constexpr float kFrame = 1.0f / 30;  // one frame of a 30 fps clock

// Sets the global frame clock for one scope. The destructor puts back 60, not the rate found on
// entry, so once an inner guard ends the clock reads 60 even if an outer one asked for another
// rate. It also runs when an ASSERT returns early.
struct ClockAt {
    explicit ClockAt(double fps) { FrameClock_SetFPS(fps); }
    ~ClockAt() { FrameClock_SetFPS(60); }
};

}  // namespace

// "swing" lasts 1 s: 30 frames at 30 fps.
TEST(SkeletonInstance, FramePositionsStepTheTracksForwardsBackwardsAndAcrossTheWrap) {
    ClockAt clock(30);
    auto sprite = skeltest::LoadFixture();
    ASSERT_TRUE(sprite->IsLoaded()) << sprite->LastError();
    // Track time and last position are planted separately because the time counts on across a wrap
    // while the position starts again: stepping from 29 to 0 leaves the time at 30 frames (1 s),
    // and the next step to 1 leaves it at 31.
    struct Row {
        const char* what;
        float lastPosition;
        int32_t lastDirection;
        float trackTime, to;
        float wantTime, wantPosition;
        int32_t wantDirection;
        bool applies = true;
    } rows[] = {
        {"28 to 29", 28, 1, 28 * kFrame, 29, 29 * kFrame, 29, 1},
        {"29 to 0 wraps forwards by one frame", 29, 1, 29 * kFrame, 0, 30 * kFrame, 0, 0},
        {"0 to 1 after the wrap", 0, 0, 30 * kFrame, 1, 31 * kFrame, 1, 1},
        {"5 to 3 plays backwards", 5, 0, 5 * kFrame, 3, 3 * kFrame, 3, -1},
        {"2 to 27 after a backward step wraps backwards", 2, -1, 2 * kFrame, 27, 27 * kFrame, 27, 0},
        {"2 to 27 after a forward step moves on", 2, 1, 2 * kFrame, 27, 27 * kFrame, 27, 0},
        {"a negative time on a looping entry wraps to the end", 1, 0, 0.5f * kFrame, 0, 1.0f - 0.5f * kFrame, 0, -1},
        {"an infinite position is frame 0, forwards after a forward step", 10, 1, 10 * kFrame, INFINITY, 30 * kFrame, 0, -1},
        {"a position that is not a number leaves the pose", 10, 1, 10 * kFrame, NAN, 10 * kFrame, 10, 1, false},
    };
    for (const Row& r : rows) {
        CSkeletonInstance s(sprite.get());
        // A first update at frame 0 comes before the row's values are planted, so the second
        // update steps from them and not from a fresh instance.
        s.Update(nullptr, nullptr, 0, 0, 0, 1, 1, 0);
        s.m_lastPosition = r.lastPosition;
        s.m_lastDirection = r.lastDirection;
        s.m_pAnimationState->GetCurrent(0)->trackTime = r.trackTime;
        // Update returns whether the pose was applied. In the NaN row it returns false, and the
        // time, position and direction checked below must still be the planted ones.
        EXPECT_EQ(s.Update(nullptr, nullptr, r.to, 0, 0, 1, 1, 0), r.applies) << r.what;
        EXPECT_NEAR(skeltest::TrackTime(s), r.wantTime, 1e-5f) << r.what;
        EXPECT_FLOAT_EQ(s.m_lastPosition, r.wantPosition) << r.what;
        EXPECT_EQ(s.m_lastDirection, r.wantDirection) << r.what;
    }
    // A non-looping entry stops at 0.
    CSkeletonInstance once(sprite.get());
    once.SetAnimationOnTrack("swing", 0, false, nullptr);
    once.Update(nullptr, nullptr, 0, 0, 0, 1, 1, 0);
    // From position 2 to 0 is two frames back, but the track has only one frame of time behind it:
    // 1 - 2 = -1 frame. A looping entry would wrap that to 29 frames; this one is held at 0.
    once.m_lastPosition = 2;
    once.m_pAnimationState->GetCurrent(0)->trackTime = kFrame;
    once.Update(nullptr, nullptr, 0, 0, 0, 1, 1, 0);
    EXPECT_FLOAT_EQ(skeltest::TrackTime(once), 0.0f);
}

TEST(SkeletonInstance, AnAnimationWithoutAMixCutsOverAndOneWithAMixStartsMixed) {
    ClockAt clock(30);
    auto sprite = skeltest::LoadFixture();
    CSkeletonInstance s(sprite.get());
    // Moves off frame 0 first, so the position of 0 expected after the cut shows a reset.
    s.Update(nullptr, nullptr, 10, 0, 0, 1, 1, 0);
    EXPECT_FALSE(s.SetAnimation("idle", true, nullptr));
    EXPECT_EQ(s.m_lastPosition, 0.0f);
    EXPECT_EQ(s.m_dirty, 1);
    EXPECT_EQ(s.m_pAnimationState->GetCurrent(0)->mixingFrom, nullptr);
    s.Update(nullptr, nullptr, 5, 0, 0, 1, 1, 0);
    // The mix is keyed by the pair, from "idle" to "wave", and has to be in place before
    // SetAnimation. With it the call returns true and the last position stays at 5 instead of
    // going back to 0.
    s.SetMix("idle", "wave", 0.5f);
    EXPECT_TRUE(s.SetAnimation("wave", true, nullptr));
    EXPECT_EQ(s.m_lastPosition, 5.0f);
    ASSERT_NE(s.m_pAnimationState->GetCurrent(0)->mixingFrom, nullptr);
    EXPECT_EQ(s.GetAnimationName(0), "wave");
    // An unknown name also returns false, just as a plain cut does, so the result alone does not
    // tell the two apart; the current animation stays "wave".
    EXPECT_FALSE(s.SetAnimation("nothing", true, nullptr));
    EXPECT_EQ(s.GetAnimationName(0), "wave");
}

TEST(SkeletonInstance, AZeroLengthAnimationIsAppliedAfterOneSecondAndFrameCountsRoundAtTheClock) {
    Pack::SkeletonSource still;
    // "still" has no timelines, so its length is 0 and there is no span for a frame position to
    // wrap in.
    still.json = R"({"bones": [{"name": "root"}], "animations": [{"name": "still"}]})";
    auto sprite = skeltest::Load(still);
    ASSERT_TRUE(sprite->IsLoaded()) << sprite->LastError();
    CSkeletonInstance s(sprite.get());
    EXPECT_EQ(s.m_dirty, 1);
    EXPECT_TRUE(s.Update(nullptr, nullptr, 0, 0, 0, 1, 1, 0));
    EXPECT_FLOAT_EQ(skeltest::TrackTime(s), 1.0f);

    auto fixture = skeltest::LoadFixture();
    CSkeletonInstance f(fixture.get());
    // 90 frames at 60 fps make "wave" 1.5 s long. At 59.9 fps that is 89.85 frames, and the count
    // expected is 89, not 90.
    const struct { double fps; int32_t frames; } rows[] = {{60, 90}, {59.9, 89}, {30, 45}};
    for (const auto& r : rows) {
        ClockAt clock(r.fps);
        EXPECT_EQ(f.GetAnimationFrames("wave"), r.frames) << r.fps;
    }
    EXPECT_EQ(f.GetAnimationFrames("nothing"), 0);
    // The loop's guards left the clock at 60. Event times are converted at the current rate, so
    // "step" at 0.5 s is frame 15 only with 30 set again.
    ClockAt clock(30);
    EXPECT_EQ(f.GetEventFrames("swing", "step"), (std::vector<float>{15.0f}));
    EXPECT_TRUE(f.GetEventFrames("idle", "step").empty());
}

TEST(SkeletonInstance, SkinsResetSlotsOnlyWhenTheyChangeAndCopiesKeepTheirSkin) {
    auto sprite = skeltest::LoadFixture();
    CSkeletonInstance s(sprite.get());
    EXPECT_EQ(s.GetSkinName(), "default");
    s.SetSlotColour("body", 0x0000FF);
    s.SetSkin("default");  // already set: the slot keeps its colour
    EXPECT_EQ(s.GetSlotColour("body"), 0xFF0000FFu);
    // A real change of skin puts the slots back to their setup state, so a colour set beforehand
    // is lost and has to be set again afterwards.
    s.SetSkin("gold");
    EXPECT_EQ(s.GetSlotColour("body"), 0xFFFFFFFFu);
    // The attachment keeps its name across skins; what changes is the region behind it, which the
    // path shows.
    EXPECT_EQ(s.GetAttachment("body"), "body");
    const skel::Slot* body = s.m_pSkeleton->FindSlot("body");
    ASSERT_NE(body->attachment, nullptr);
    EXPECT_EQ(static_cast<skel::RegionAttachment*>(body->attachment)->path, "body_gold");

    // Built without a sprite, so the skin and animation checked below can only have come from
    // CopyFrom.
    CSkeletonInstance copy(nullptr);
    copy.CopyFrom(&s);
    EXPECT_EQ(copy.GetSkinName(), "gold");
    EXPECT_EQ(copy.GetAnimationName(0), "swing");
}

// Events 58 and 59 run on the instance: 58 after the pose, where a bone
// state set moves the limb; 59 with the event's map, gone after.
struct SkeletonEvents : objtest::World {};

TEST_F(SkeletonEvents, UpdateRunsEvent58ThenEvent59WithTheEventsKeysAndDropsTheMapAfter) {
    ClockAt clock(30);
    Pack::Object o;
    o.name = "o_Figure";
    o.events.push_back(objtest::Event(EVENT_OTHER, 58, objtest::CodeA()));
    o.events.push_back(objtest::Event(EVENT_OTHER, 59, objtest::CodeB()));
    ASSERT_TRUE(LoadObjects({o}));
    CInstance* instance = Place(0, 100, 100);
    auto sprite = skeltest::LoadFixture();
    skel::SetYDown(true);
    CSkeletonInstance s(sprite.get());
    std::vector<std::string> seen;
    int32_t scriptMap = -1;
    m_hooks[0] = [&](CInstance*, CInstance*) {
        seen.push_back("58");
        const int32_t map = DS_NewMap();
        DS_MapPutNumber(map, "angle", 45);
        s.SetBoneState(instance, "arm", map);
        // The map can go as soon as SetBoneState returns; the angle still holds in the check at
        // the end.
        DS_MapDestroyIndex(map);
    };
    m_hooks[1] = [&](CInstance*, CInstance*) {
        CDS_Map* map = DS_MapGet(g_EventDataMap);
        // In a lambda this leaves only the hook, not the test; the missing row then fails the
        // comparison of the list.
        ASSERT_NE(map, nullptr);
        std::string row = "59";
        for (const char* key : {"name", "track", "integer", "float", "string"}) {
            RValue k{};
            RValue_InitString(&k, key);
            CHashEntry* e = map->Find(&k);
            // The key is needed only for the lookup; the entry found belongs to the map, so it is
            // read after the key is freed.
            RValue_Free(&k);
            row += std::string(" ") + key + "=" + (e ? QBGetString(1, &e->m_value, 0) : "?");
        }
        seen.push_back(row);
        // The script drops the map and makes one that may take its index.
        DS_MapDestroyIndex(g_EventDataMap);
        scriptMap = DS_NewMap();
    };
    g_pCurrentSkeletonInstance = instance;
    s.Update(instance, nullptr, 0, 100, 100, 1, 1, 0);
    // Frame 15 is 0.5 s, where "step" lies. Its event 59 is expected ahead of the 58 that ends the
    // list.
    s.Update(instance, nullptr, 15, 100, 100, 1, 1, 0);
    g_pCurrentSkeletonInstance = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "58", "59 name=breath track=0 integer=0 float=0 string=",
                        "59 name=step track=0 integer=7 float=0.50 string=left", "58"}))
        << seen.size();
    EXPECT_EQ(g_EventDataMap, -1);
    // Destroying the event's map by index alone after the script had dropped it could take this
    // new map instead.
    EXPECT_NE(DS_MapGet(scriptMap), nullptr) << "the script's map survives";
    DS_MapDestroyIndex(scriptMap);
    // The bone state set in event 58 stands in the world transforms: the arm
    // at 45 degrees, not the animation's 90 (y-down: turned up on screen).
    EXPECT_NEAR(s.m_pSkeleton->FindBone("arm")->WorldRotationX(), -45.0f, 0.01f);
}
