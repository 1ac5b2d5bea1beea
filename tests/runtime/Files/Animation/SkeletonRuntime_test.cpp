// The skeleton runtime on the fixture skeleton: reading, world transforms,
// tracks with mixes and events, bounds, clipping; and the refusals of damaged
// skeleton and atlas texts.
#include "Animation/SkeletonFormat.h"
#include "Animation/SkeletonRuntime.h"
#include "Base/Debug_Console.h"
#include "Pack_Skeleton.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The member order matters: members are destroyed last to first, so the skeleton data goes before
// the atlas it was read against.
struct Loaded {
    std::unique_ptr<skel::Atlas, void (*)(skel::Atlas*)> atlas{nullptr, skel::Atlas_Dispose};
    std::unique_ptr<skel::SkeletonData> data;
};

// Reads the atlas first because the skeleton reader resolves region names in it. If the atlas is
// refused, the JSON is never read and data stays null, so a null data can come from either text;
// the error string tells which.
Loaded Load(const std::string& json, const std::string& atlasText, std::string* error = nullptr) {
    Loaded l;
    std::string e;
    l.atlas.reset(skel::Atlas_Create(atlasText.data(), static_cast<int32_t>(atlasText.size()), "", nullptr, &e));
    if (l.atlas) l.data.reset(skel::ReadSkeletonJson(json.data(), static_cast<int32_t>(json.size()), l.atlas.get(), &e));
    if (error) *error = e;
    return l;
}

// Changes the first occurrence only, so the searched text must be long enough to single out the
// place meant. Text that is not found fails the test but comes back unchanged, and the caller
// carries on with the undamaged input.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Holds the global y direction at y-down for one scope and puts the earlier value back, even when
// a failed ASSERT returns early.
struct YDown {
    YDown() : was(skel::GetYDown()) { skel::SetYDown(true); }
    ~YDown() { skel::SetYDown(was); }
    bool was;
};

}  // namespace

// The counts and durations here belong to the shared fixture. A bone, slot, region or animation
// added to it changes them, and other tests build on the same parts.
TEST(SkeletonRuntime, TheFixtureReadsWithItsPartsInOrder) {
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    std::string error;
    Loaded l = Load(s.json, s.atlas, &error);
    ASSERT_TRUE(l.data) << error;
    EXPECT_EQ(l.data->bones.size(), 3u);
    EXPECT_EQ(l.data->slots.size(), 8u);
    EXPECT_EQ(l.data->skins.size(), 2u);
    ASSERT_NE(l.data->defaultSkin, nullptr);
    ASSERT_EQ(l.data->animations.size(), 3u);
    EXPECT_FLOAT_EQ(l.data->FindAnimation("swing")->duration, 1.0f);
    EXPECT_FLOAT_EQ(l.data->FindAnimation("wave")->duration, 1.5f);
    EXPECT_EQ(l.data->FindSlot("glow")->blendMode, skel::BLEND_ADDITIVE);
    EXPECT_TRUE(l.data->FindSlot("flag")->hasDarkColor);
    int32_t pages = 0;
    for (skel::AtlasPage* p = l.atlas->pages; p; p = p->next) ++pages;
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(l.atlas->regions.size(), 6u);
}

// The limbs where the test's own transform puts them: the arm's bone sits
// 20 up the body; turned by t degrees, its region's far end lies at
// (20 cos t, 20 + 20 sin t) in y-up data, so y-down flips y about the skeleton.
TEST(SkeletonRuntime, PosesFollowTheAnimationInYDownWorldSpace) {
    YDown yDown;
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    Loaded l = Load(s.json, s.atlas);
    ASSERT_TRUE(l.data);
    skel::Skeleton skeleton(l.data.get());
    skeleton.x = 100, skeleton.y = 100;
    skel::AnimationStateData stateData(l.data.get());
    skel::AnimationState state(&stateData);
    state.SetAnimation(0, l.data->FindAnimation("swing"), true);
    // Times are absolute and Update takes steps, so the loop passes the difference from the row
    // before. The last row runs past the 1 s loop: 1.25 wraps to 0.25, which again gives 45
    // degrees.
    const struct { float time, angle; } rows[] = {{0, 0}, {0.25f, 45}, {0.5f, 90}, {0.75f, 45}, {1.25f, 45}};
    float last = 0;
    for (const auto& row : rows) {
        state.Update(row.time - last);
        last = row.time;
        // Apply only poses the bones locally. The world transforms must be worked out afterwards,
        // or the corners below would come from the pose of the row before.
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        const skel::Slot* arm = skeleton.FindSlot("arm");
        float corners[8];
        // Offset 0 and stride 2 pack the four corners as x, y pairs, so elements 4 to 7 are the
        // third and fourth corners.
        static_cast<skel::RegionAttachment*>(arm->attachment)->ComputeWorldVertices(*arm->bone, corners, 0, 2);
        const float t = row.angle * 3.1415927f / 180;
        // The far edge's midpoint: between the upper-right and bottom-right corners.
        const float farX = (corners[4] + corners[6]) / 2, farY = (corners[5] + corners[7]) / 2;
        // At 0 degrees the far end is at (120, 80), at 45 about (114.14, 65.86), and at 90 it is
        // (100, 60), straight above the skeleton's origin.
        EXPECT_NEAR(farX, 100 + 20 * std::cos(t), 0.01f) << row.time;
        EXPECT_NEAR(farY, 100 - (20 + 20 * std::sin(t)), 0.01f) << row.time;
    }
}

TEST(SkeletonRuntime, EventsFireOncePerPassAndMixesBlend) {
    skel::SetYDown(false);
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    Loaded l = Load(s.json, s.atlas);
    ASSERT_TRUE(l.data);
    skel::Skeleton skeleton(l.data.get());
    skel::AnimationStateData stateData(l.data.get());
    skel::AnimationState state(&stateData);
    // Static because a lambda without captures can still name it. It outlives the test body, so it
    // is cleared before use in case the test is repeated in one process.
    static std::vector<std::string> s_fired;
    s_fired.clear();
    state.listener = [](skel::AnimationState*, skel::EventType type, skel::TrackEntry*, const skel::Event* e) {
        if (type == skel::EVENT_EVENT) s_fired.push_back(e->data->name + ":" + std::to_string(e->intValue));
    };
    state.SetAnimation(0, l.data->FindAnimation("swing"), true);
    // Apply comes before Update, so the poses applied are at 0, 0.25 and so on to 1.5; the final
    // step to 1.75 is never applied. That makes one whole pass and half of a second, enough for
    // both events to fire twice.
    for (int i = 0; i < 7; ++i) {  // 0 to 1.5 s in quarter seconds
        state.Apply(skeleton);
        state.Update(0.25f);
    }
    EXPECT_EQ(s_fired, (std::vector<std::string>{"breath:0", "step:7", "breath:0", "step:7"}));

    // Half way through a 1 s mix from swing (at 90) to wave (at 0): 45.
    s_fired.clear();
    state.SetAnimation(0, l.data->FindAnimation("swing"), false);
    state.Update(0.5f);
    // The mix is set for this direction, swing to wave, and before the wave is started, so that it
    // holds for the entry made next.
    stateData.SetMix("swing", "wave", 1.0f);
    skel::TrackEntry* entry = state.SetAnimation(0, l.data->FindAnimation("wave"), true);
    ASSERT_NE(entry->mixingFrom, nullptr);
    // This step brings the mix to 0.5 of its 1 s. Writing the track times afterwards changes which
    // poses are sampled, not how far the mix has come, so the result is 90 * 0.5 + 0 * 0.5 = 45.
    state.Update(0.5f);
    entry->mixingFrom->trackTime = 0.5f;  // hold the old pose at its peak
    entry->trackTime = 0;
    state.Apply(skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->rotation, 45.0f, 0.01f);
    // The mix has now run 0.5 + 0.6 = 1.1 s, past its 1 s length, so the wave's entry drops the
    // swing. A pointer kept to the old entry must not be used after this.
    state.Update(0.6f);
    EXPECT_EQ(entry->mixingFrom, nullptr);
}

TEST(SkeletonRuntime, BoundsTestPointsAndSegmentsAndClippingCutsConcaveShapes) {
    skel::SetYDown(false);  // the data's own y-up space
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    Loaded l = Load(s.json, s.atlas);
    ASSERT_TRUE(l.data);
    skel::Skeleton skeleton(l.data.get());
    // No animation is applied, so the bounds are those of the setup pose. They are computed from
    // world transforms, which therefore have to be updated first.
    skeleton.UpdateWorldTransform();
    skel::SkeletonBounds bounds;
    bounds.Update(skeleton, true);
    ASSERT_EQ(bounds.polygons.size(), 2u);
    EXPECT_FLOAT_EQ(bounds.minX, -8);
    EXPECT_FLOAT_EQ(bounds.maxX, 20);
    EXPECT_FLOAT_EQ(bounds.maxY, 24);
    EXPECT_NE(bounds.ContainsPoint(0, 10), nullptr);
    EXPECT_NE(bounds.ContainsPoint(15, 20), nullptr);
    // This point is inside the box around both polygons, whose x runs from -8 to 20, but in
    // neither polygon. A test against the box alone would wrongly find it.
    EXPECT_EQ(bounds.ContainsPoint(15, 10), nullptr);
    EXPECT_NE(bounds.IntersectsSegment(-20, 5, 0, 5), nullptr);
    // The segment stops at x = -10, short of the leftmost bound at -8, while the one before it
    // runs on to x = 0 and crosses the edge.
    EXPECT_EQ(bounds.IntersectsSegment(-20, 5, -10, 5), nullptr);

    // The glow square (-50..-30, 0..20) under the L: three quarters remain.
    skel::SkeletonClipping clipping;
    const skel::Slot* clip = skeleton.FindSlot("clip");
    clipping.ClipStart(*clip, static_cast<skel::ClippingAttachment*>(clip->attachment));
    ASSERT_TRUE(clipping.IsClipping());
    const float square[] = {-50, 0, -50, 20, -30, 20, -30, 0};
    const float uvs[] = {0, 1, 0, 0, 1, 0, 1, 1};
    const uint16_t triangles[] = {0, 1, 2, 2, 3, 0};
    clipping.ClipTriangles(square, triangles, 6, uvs);
    float area = 0;
    const auto& v = clipping.clippedVertices;
    for (size_t t = 0; t + 2 < clipping.clippedTriangles.size(); t += 3) {
        const size_t a = clipping.clippedTriangles[t], b = clipping.clippedTriangles[t + 1], c = clipping.clippedTriangles[t + 2];
        // Half the absolute cross product of two edges, so the winding does not matter. Indices
        // are doubled because vertices are packed x, y pairs. The square's area is 20 * 20 = 400
        // and three quarters is 300; pieces that overlapped would count twice and show up here.
        area += std::fabs((v[2 * b] - v[2 * a]) * (v[2 * c + 1] - v[2 * a + 1]) - (v[2 * c] - v[2 * a]) * (v[2 * b + 1] - v[2 * a + 1])) / 2;
    }
    EXPECT_NEAR(area, 300.0f, 0.01f);
    // The clip attachment names glow as its end slot, so passing that slot is what ends the
    // clipping.
    clipping.ClipEnd(*skeleton.FindSlot("glow"));
    EXPECT_FALSE(clipping.IsClipping());
}

TEST(SkeletonRuntime, DamagedSkeletonsGiveTheReadersErrorAndNoData) {
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    // Each row damages one spot and expects part of the error text. Triangle index 4 is one past a
    // mesh of four vertices, bone 9 is past the three bones, and the key moved to 0.25 follows one
    // at 0.5. The last row removes the closing brace, so the JSON itself fails to parse.
    const struct { const char* from; const char* to; const char* error; } rows[] = {
        {R"("parent": "root"})", R"("parent": "nobody"})", "parent \"nobody\" is no earlier bone"},
        {R"({"name": "body", "parent": "root"})", R"({"name": "body", "parent": "arm"})", "no earlier bone"},  // a cycle
        {R"("bone": "root", "attachment": "clip")", R"("bone": "hand", "attachment": "clip")", "bone \"hand\" names nothing"},
        {R"("triangles": [0, 1, 2, 2, 3, 0])", R"("triangles": [0, 1, 2, 2, 3, 4])", "triangle index is past"},
        {R"(2, -8, -4, 0.5)", R"(9, -8, -4, 0.5)", "bone past the bones"},
        {R"({"time": 0.5, "angle": 90})", R"({"time": -0.5, "angle": 90})", "negative"},
        {R"({"time": 1, "angle": 0})", R"({"time": 0.25, "angle": 0})", "not sorted"},
        {R"({"time": 1.5, "angle": -45})", R"({"time": 1.5})", "no \"angle\""},
        {R"("name": "step", "int": 7)", R"("name": "stomp", "int": 7)", "event \"stomp\" names nothing"},
        {R"("path": "body_gold")", R"("path": "body_silver")", "region \"body_silver\" is not in the atlas"},
        {R"("end": "glow")", R"("end": "aura")", "end slot \"aura\""},
        {"\n}\n", "\n", "skeleton JSON"},
    };
    for (const auto& row : rows) {
        std::string error;
        Loaded l = Load(Replace(s.json, row.from, row.to), s.atlas, &error);
        EXPECT_FALSE(l.data) << row.to;
        EXPECT_NE(error.find(row.error), std::string::npos) << row.to << " gave: " << error;
    }
    // Two hundred brackets that open and never close: deep nesting has to end in a refusal. The
    // wording of the error is not checked.
    std::string deep(200, '[');
    std::string error;
    EXPECT_FALSE(Load(deep, s.atlas, &error).data);
}

TEST(SkeletonRuntime, AttachmentsOfOtherTypesAreSkippedWithOneLogLineForTheFile) {
    static std::vector<std::string> s_log;
    s_log.clear();
    Console_SetSystemLog([](const char* line) { s_log.push_back(line); });
    const Pack::SkeletonSource s = Pack::MakeSkeletonFixture();
    // The new entries go in front of the body's own, whose opening text is repeated at the end so
    // that the JSON stays whole. Three attachments of two types are added, so the log line must
    // count 3 but name each type once.
    const std::string json = Replace(s.json, R"({"slot": "body", "name": "body", "y": 12)",
                                     R"({"slot": "body", "name": "rope", "type": "path"},
                                        {"slot": "arm", "name": "tip", "type": "point"},
                                        {"slot": "flag", "name": "rope2", "type": "path"},
                                        {"slot": "body", "name": "body", "y": 12)");
    testing::internal::CaptureStderr();
    std::string error;
    Loaded l = Load(json, s.atlas, &error);
    const std::string printed = testing::internal::GetCapturedStderr();
    // The log hook is removed before the first ASSERT, since a failing one returns at once and
    // would leave the hook set for later tests.
    Console_SetSystemLog(nullptr);
    ASSERT_TRUE(l.data) << error;
    EXPECT_EQ(l.data->defaultSkin->GetAttachment(l.data->FindSlot("body")->index, "rope"), nullptr);
    EXPECT_EQ(printed, "");
    ASSERT_EQ(s_log.size(), 1u);
    EXPECT_EQ(s_log[0], "skeleton: 3 attachments of types this runtime does not draw skipped (\"path\", \"point\")");
}

TEST(SkeletonRuntime, DamagedAtlasesMakeNoPage) {
    static int32_t s_pages = 0;
    // Counts the pages handed to the load hook. Some rows hold a valid page line before the bad
    // one and still expect zero, so the hook may run only once the whole text has been accepted.
    skel::SetPageHooks([](skel::AtlasPage*, const char*) { ++s_pages; }, nullptr);
    const struct { const char* text; const char* error; } rows[] = {
        {"page a.png 64\n", "line 1: a page needs"},
        {"page a.png 64 99999\n", "line 1"},
        {"region r 0 0 4 4 0 0 0 4 4\n", "before any page"},
        {"page a.png 8 8\nregion r 4 4 8 8 0 0 0 8 8\n", "line 2: a region lies outside its page"},
        {"page a.png 8 8\nregion r 0 0 8\n", "line 2: a region needs"},
        {"page a.png 8 8\nsprite r\n", "unknown line"},
    };
    // The checks inside are EXPECTs, so the loop always runs through and the hooks are cleared
    // after it. In the fourth row the region spans 4 + 8 = 12 on a page of 8.
    for (const auto& row : rows) {
        std::string error;
        s_pages = 0;
        skel::Atlas* atlas = skel::Atlas_Create(row.text, static_cast<int32_t>(std::strlen(row.text)), "", nullptr, &error);
        EXPECT_EQ(atlas, nullptr) << row.text;
        EXPECT_EQ(s_pages, 0) << row.text;
        EXPECT_NE(error.find(row.error), std::string::npos) << row.text << " gave: " << error;
    }
    skel::SetPageHooks(nullptr, nullptr);
}

TEST(SkeletonRuntime, ThePayloadsTextsUnscrambleToWhatWasWritten) {
    const std::string json = "{\"bones\":[{\"name\":\"root\"}]}", atlas = "page p.png 1 1\n";
    std::vector<uint8_t> payload = Pack::SkeletonPayload(3, json, atlas, {{1, 1}});
    // The layout is a 20 byte head, the JSON, the atlas text, then 12 bytes for the single page.
    // The offsets below rest on it.
    ASSERT_EQ(payload.size(), 20 + json.size() + atlas.size() + 12);
    EXPECT_NE(std::string(payload.begin() + 20, payload.begin() + 20 + static_cast<long>(json.size())), json);
    // Each text is unscrambled in place by its own call, with its own start and length; one call
    // across both would not follow the way they are stored.
    SkeletonFormat::Unscramble(payload.data() + 20, json.size());
    SkeletonFormat::Unscramble(payload.data() + 20 + json.size(), atlas.size());
    EXPECT_EQ(std::string(payload.begin() + 20, payload.begin() + 20 + static_cast<long>(json.size())), json);
    EXPECT_EQ(std::string(payload.begin() + 20 + static_cast<long>(json.size()), payload.end() - 12), atlas);
}
