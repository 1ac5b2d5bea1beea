// Writer-made sequences read back: every track type with its keyframes,
// links read before and after their target, owned and embedded curves,
// creation tracks, message and moment keyframes with their in-place
// rewrite, event functions bound at preparation; the table's look-ups; the
// sprite's sequence block; and damaged records, each failing with one
// message that names the sequence and the track.
#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "runtime/Files/Runner/Runner_FormTestSupport.h"

#include "Code/Code_Function.h"
#include "Code/Code_Variable.h"
#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Layout.h"
#include "Sequence/Sequence_Main.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Tags/TagManager.h"

#include <functional>

namespace {

namespace L = FormLayout::SequenceRecord;

// Global because the console takes a plain function pointer, which cannot carry a fixture's state.
// SetUp clears it so that one test does not see the lines of another.
std::vector<std::string> g_lines;
void Capture(const char* line) { g_lines.emplace_back(line); }

Pack::SeqChannel Index(int32_t channel, int32_t index) {
    Pack::SeqChannel c;
    c.channel = channel;
    c.index = index;
    return c;
}
Pack::SeqChannel Value(int32_t channel, float value) {
    Pack::SeqChannel c;
    c.channel = channel;
    c.value = value;
    return c;
}
Pack::SeqKeyframe Key(float frame, float length, std::vector<Pack::SeqChannel> channels, bool stretch = false) {
    // Filled by position: frame, length, stretch, then a flag that stays false for each keyframe
    // built here.
    return {frame, length, stretch, false, std::move(channels)};
}
// Sets only the type, name and keyframes; callers assign sub-type, children, curves and modifiers
// afterwards. Tracks are copied when put in a list, so a track must be complete before it joins
// its parent or the sequence.
Pack::SeqTrack Track(const char* type, const char* name, std::vector<Pack::SeqKeyframe> keys = {}) {
    Pack::SeqTrack t;
    t.type = type;
    t.name = name;
    t.keyframes = std::move(keys);
    return t;
}
Pack::AnimCurveChannel Ramp() { return {"ramp", 0, 16, {{0, 0}, {1, 10}}}; }

// seq_all: one track of every type (children under the graphic, audio and
// clip-mask tracks), links in both orders, curves, messages, moments and
// event functions. base is the id the first track will get.
Pack::Sequence AllTracks(int32_t base) {
    Pack::Sequence s;
    s.name = "seq_all";
    s.loopMode = 1;
    s.length = 30;
    s.xOrigin = 3;
    s.yOrigin = -2;
    Pack::SeqChannel hello;
    hello.messages = {"hello", "world"};
    // With length 30, the first key is 0.0001 short of the end and the third 0.0003 short, one on
    // each side of the snapping tolerance. They are out of frame order and two have a length, so
    // sorting and the reset of lengths to 0 both show.
    s.messages = {Key(29.9999f, 4, {hello}), Key(10, 5, {hello}), Key(29.9997f, 0, {hello})};
    Pack::SeqChannel abs;
    abs.function = "abs";
    Pack::SeqChannel none;
    // One moment names a function and the other names none, which gives the loader both channel
    // sizes and preparation both outcomes.
    s.moments = {Key(5, 1, {abs}), Key(7, 1, {none})};
    // Each entry pairs an event kind with a function name. The first binds, the second counts
    // although its function does not exist, the third counts without a valid kind, and the empty
    // name is skipped: three counted, one bound.
    s.eventFunctions = {{0, "abs"}, {3, "no_such_function"}, {-1, "abs"}, {1, ""}};

    Pack::SeqTrack graphic = Track("GraphicTrack", "graphic", {Key(0, 10, {Index(0, 4)})});
    Pack::SeqTrack position = Track("RealTrack", "position", {Key(0, 1, {Value(0, 5), Value(1, 6)})});
    position.subType = 14;
    position.creation = true;
    Pack::SeqTrack tint = Track("ColourTrack", "blend_multiply");
    tint.subType = 10;
    Pack::SeqChannel curved;
    // An embedded curve belongs to the channel that carries it, unlike the curve the "real" track
    // owns below, and is expected to stay out of the curve table.
    curved.embedded = true;
    curved.curve = {Ramp()};
    tint.keyframes = {Key(0, 8, {curved})};
    graphic.children = {position, tint};  // ids base+1, base+2

    Pack::SeqTrack audio = Track("AudioTrack", "audio");
    Pack::SeqChannel sound;
    // The sound, emitter and playback mode are 2, 1 and 1, which the read-back check packs into
    // the single number 211.
    sound.index = 2;
    sound.emitter = 1;
    sound.playbackMode = 1;
    audio.keyframes = {Key(0, 30, {sound})};
    Pack::SeqTrack bus = Track("AudioEffectTrack", "audioEffect_bus", {Key(0, 30, {Value(1, 0.5f)})});
    bus.subType = 34;
    audio.children = {bus};  // base+3, base+4

    Pack::SeqTrack real = Track("RealTrack", "real", {Key(0, 1, {Value(0, 1)}), Key(10, 1, {Value(0, 2)})});
    real.curves = {{true, "", {Ramp()}}};
    // A resource that is not a curve: the load must still succeed, and the track must end up with
    // exactly one owned curve.
    real.otherResources = {"ZKSomethingElse"};
    Pack::SeqTrack colour = Track("ColourTrack", "colour");
    Pack::SeqChannel red;
    red.colour = 0xFF0000FFu;
    colour.keyframes = {Key(0, 1, {red})};
    // 0x101 is neither 0 nor 1 and must still read back as true.
    Pack::SeqTrack boolean = Track("BoolTrack", "bool", {Key(0, 1, {Index(0, 0x101)})});
    Pack::SeqChannel text;
    text.text = "line";
    Pack::SeqTrack string = Track("StringTrack", "string", {Key(0, 1, {text})});
    Pack::SeqTrack nested = Track("SequenceTrack", "nested", {Key(0, 1, {Index(0, 1)})});
    Pack::SeqTrack clip = Track("ClipMaskTrack", "clip");
    clip.children = {Track("ClipMask_Mask", "mask"), Track("ClipMask_Subject", "subject")};
    Pack::SeqTrack group = Track("GroupTrack", "group");
    Pack::SeqTrack frames = Track("SpriteFramesTrack", "frames", {Key(0, 2, {Index(0, 0)}), Key(2, 2, {Index(0, 1)})});
    Pack::SeqTrack instance = Track("InstanceTrack", "instance", {Key(0, 1, {Index(0, 3)})});
    Pack::SeqChannel words;
    words.text = "words";
    words.wrap = 1;
    // 0x201 is 513 in decimal, the middle part of the "words15132" that the read-back test puts
    // together from text, wrap, alignment and font.
    words.alignment = 0x201;
    words.font = 2;
    Pack::SeqTrack textTrack = Track("TextTrack", "text", {Key(0, 1, {words})});
    Pack::SeqTrack particle = Track("ParticleTrack", "particle", {Key(0, 1, {Index(0, 6)})});
    // Links: "early" (base+5) names "late" (base+19), read after it; "after"
    // (base+20) names "frames" (base+15), read before it.
    Pack::SeqTrack early = Track("SpriteFramesTrack", "early", {Key(20, 1, {Index(0, 9)})});
    // Each modifier is a type and a value. Type 0 links to the track with the given id, and type 1
    // reads back as hidden. The id is written as an offset from base because ids are handed out
    // while loading.
    early.modifiers = {{0, base + 19}, {1, 0}, {7, 0}};
    Pack::SeqTrack late = Track("SpriteFramesTrack", "late", {Key(1, 1, {Index(0, 1)})});
    Pack::SeqTrack after = Track("SpriteFramesTrack", "after", {Key(4, 2, {Index(0, 2)}), Key(0, 1, {Index(0, 7)})});
    // Linked to a track already read, so these keyframes go into the store of "frames". That store
    // holds frames 0 and 2, so the key at 4 is added and the one at 0 is dropped, leaving three.
    after.modifiers = {{0, base + 15}, {2, 0}};
    // Ids count up through this list, each parent before its children. Adding, removing or moving
    // a track shifts the later ids, and the base + 15 and base + 19 links must then be changed to
    // match.
    s.tracks = {graphic, audio, early, real, colour, boolean, string, nested, clip, group,
                frames, instance, textTrack, particle, late, after};
    return s;
}

struct SequenceLoad : kit::KitFixture {
    std::vector<uint8_t> bytes;
    std::unique_ptr<formtest::ExactImage> image;

    void SetUp() override {
        KitFixture::SetUp();
        g_lines.clear();
        Console_SetSystemLog(&Capture);
    }
    // Detaches the log first, so that Capture receives nothing while the sequences and curves are
    // freed.
    void TearDown() override {
        Console_SetSystemLog(nullptr);
        SequenceAssets::FreeAll();
        AnimCurveManager::FreeAll();
        Form_ForgetImage();
        GameFile_ClearError();
        KitFixture::TearDown();
    }
    // Writes the game and reads its SEQN chunk; the error text, "" when read.
    std::string Load(const Pack::Game& game, const std::function<void(std::vector<uint8_t>&, uint32_t)>& damage = {}) {
        // Writes the game afresh each time, so damage done in one call does not carry over to the
        // next. The callback gets the file bytes and the offset of the SEQN body.
        bytes = formtest::Write(game);
        const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::SEQN);
        // Damage must come before the image is built, because the loader reads the image. The
        // chunk size passed to Sequence_Load is also taken from the damaged bytes.
        if (damage) damage(bytes, body);
        image = std::make_unique<formtest::ExactImage>(bytes);
        // Without this, an error left by an earlier load would be reported as this one's.
        GameFile_ClearError();
        EXPECT_TRUE(LoadGameHeader(image->data(), image->size()));
        const bool read = Sequence_Load(image->data() + body, formtest::ReadU32(bytes, body - 4), image->data());
        const char* error = GameFile_GetError();
        // Failure and message must go together: a read that fails silently, or succeeds and still
        // leaves an error, is caught here for every test that uses Load.
        EXPECT_EQ(read, error == nullptr);
        return error ? error : "";
    }
    // Searches depth first: a track, then its children, then its next sibling. Returns null for an
    // empty list or an unknown name. With duplicate names the first in list order wins, and lists
    // run opposite to the file.
    static SequenceTrack* Named(SequenceTrack* first, const char* name) {
        for (SequenceTrack* t = first; t; t = t->m_next) {
            if (t->m_name == name) return t;
            if (SequenceTrack* found = Named(t->m_childHead, name)) return found;
        }
        return nullptr;
    }
    // A moment's `event` as a script reads it.
    static const RValue* EventOf(CObjectBase* data) {
        // Goes through the variable slot of the name "event" instead of a C++ member, so the tests
        // see the value that script code would get.
        return data->GetVarForRead(Variable_GetOrAddSlot(nullptr, "event"));
    }
    uint32_t RecordOffset(uint32_t body, uint32_t index) { return formtest::ReadU32(bytes, body + L::Offsets + 4 * index); }
};

// The 32-bit word at an offset of the record.
void Poke(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { formtest::WriteU32(bytes, at, value); }

TEST_F(SequenceLoad, EveryTrackTypeReadsBackWithItsKeyframes) {
    // Must be read before the game is built and loaded. Track ids come from a running counter, and
    // the links in AllTracks are written as absolute ids counted from this value.
    const int32_t base = SequenceTrack_NextId();
    Pack::Game game;
    Pack::Sequence none;
    // Writes a table entry without a record, so the sequence at position 1 has to come from the
    // loader's defaults.
    none.present = false;
    game.sequences = {AllTracks(base), none};
    ASSERT_EQ(Load(game), "");
    CSequence* s = SequenceManager_GetSequence(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_name, "seq_all");
    EXPECT_TRUE(s->m_fromDataFile);
    EXPECT_EQ(s->m_xorigin, 3.0f);
    EXPECT_EQ(s->m_yorigin, -2.0f);
    // Position 1 has no record: a sequence with its defaults.
    CSequence* empty = SequenceManager_GetSequence(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_playbackSpeed, 30.0f);
    EXPECT_EQ(empty->m_volume, 1.0f);
    // The list starts with the file's last track; ids follow the file,
    // parents before their children.
    EXPECT_EQ(s->m_trackHead->m_name, "after");
    EXPECT_EQ(s->m_trackTail->m_name, "graphic");
    EXPECT_EQ(s->m_trackTail->m_id, base);
    EXPECT_EQ(s->m_trackTail->m_childHead->m_name, "blend_multiply");

    // keyframes is the count after links are followed, so "after" shows the three of "frames"
    // although it has none of its own.
    struct Row {
        const char* name;
        int32_t type;
        const char* scriptClass;
        int32_t keyframes;  // GetKeyframeCount, links followed
    } rows[] = {
        {"graphic", 1, "SequenceTrack", 1},        {"audio", 2, "SequenceTrack", 1},
        {"real", 3, "SequenceRealTrack", 2},       {"colour", 4, "SequenceColourTrack", 1},
        {"bool", 5, "SequenceTrack", 1},           {"string", 6, "SequenceTrack", 1},
        {"nested", 7, "SequenceTrack", 1},         {"clip", 8, "SequenceClipMaskTrack", 0},
        {"mask", 9, "SequenceTrack", 0},           {"subject", 10, "SequenceTrack", 0},
        {"group", 11, "SequenceTrack", 0},         {"frames", 13, "SequenceTrack", 3},
        {"instance", 14, "SequenceTrack", 1},      {"text", 17, "SequenceTrack", 1},
        {"particle", 18, "SequenceTrack", 1},      {"audioEffect_bus", 19, "SequenceAudioEffectTrack", 1},
        {"early", 13, "SequenceTrack", 1},         // linked to "late", read after it
        {"after", 13, "SequenceTrack", 3},         // linked to "frames", read before it
    };
    for (const Row& row : rows) {
        SequenceTrack* t = Named(s->m_trackHead, row.name);
        ASSERT_NE(t, nullptr) << row.name;
        EXPECT_EQ(t->m_type, row.type) << row.name;
        EXPECT_STREQ(t->m_class, row.scriptClass) << row.name;
        EXPECT_EQ(t->GetKeyframeCount(), row.keyframes) << row.name;
    }
    // "after" stored its keyframes in the store of "frames", in frame order,
    // less the one at a frame the store held; "early" kept its own, its
    // target being read later.
    SequenceTrack* frames = Named(s->m_trackHead, "frames");
    // Its own store is empty while GetKeyframeCount answers 3, which shows that the keyframes
    // moved to the linked track and were not copied.
    EXPECT_EQ(Named(s->m_trackHead, "after")->GetOwnKeyframes()->GetKeyframeCount(), 0);
    EXPECT_EQ(frames->GetOwnKeyframes()->At(0)->m_frame, 0.0f);
    EXPECT_EQ(frames->GetOwnKeyframes()->At(2)->m_frame, 4.0f);
    SequenceTrack* early = Named(s->m_trackHead, "early");
    EXPECT_EQ(early->GetOwnKeyframes()->GetKeyframeCount(), 1);
    // Both "early" and "late" have one keyframe, so the count alone could not tell whether the
    // link was followed; the target itself is compared.
    EXPECT_EQ(early->GetLinkedTrack(), Named(s->m_trackHead, "late"));
    EXPECT_TRUE(early->HasModifier(SEQ_MODIFIER_HIDDEN));
    EXPECT_TRUE(Named(s->m_trackHead, "after")->HasModifier(SEQ_MODIFIER_DISABLED));

    // Fields of the data objects.
    const auto first = [&](const char* name) { return Named(s->m_trackHead, name)->GetOwnKeyframes()->At(0)->FirstChannel(); };
    // The first lambda takes channel data from keyframe 0 of the track's own store and checks
    // nothing for null. The static_cast picks the data class by the track's type, so a wrong
    // pairing here would read unrelated memory.
    EXPECT_EQ(static_cast<SequenceGraphicKeyframeData*>(first("graphic"))->m_spriteIndex, 4);
    const auto* sound = static_cast<SequenceAudioKeyframeData*>(first("audio"));
    EXPECT_EQ(sound->m_soundIndex * 100 + sound->m_emitterIndex * 10 + sound->m_playbackMode, 211);
    EXPECT_TRUE(static_cast<SequenceBoolKeyframeData*>(first("bool"))->m_value);
    EXPECT_EQ(static_cast<SequenceStringKeyframeData*>(first("string"))->m_value, "line");
    const auto* words = static_cast<SequenceTextKeyframeData*>(first("text"));
    EXPECT_EQ(words->m_text + std::to_string(words->m_wrap) + std::to_string(words->m_alignment) +
                  std::to_string(words->m_fontIndex),
              "words15132");
    EXPECT_EQ(static_cast<SequenceColourKeyframeData*>(first("colour"))->m_colour, 0xFF0000FFu);
    // An embedded curve stays out of the curve table; an owned one is in it.
    const auto* tint = static_cast<SequenceColourKeyframeData*>(first("blend_multiply"));
    ASSERT_NE(tint->m_curve, nullptr);
    EXPECT_FALSE(AnimCurveManager::ContainsCurve(tint->m_curve));
    SequenceTrack* real = Named(s->m_trackHead, "real");
    // Asserted, not expected, because the next line indexes the vector.
    ASSERT_EQ(real->m_ownedCurves.size(), 1u);
    EXPECT_TRUE(AnimCurveManager::ContainsCurve(real->m_ownedCurves[0]));
    EXPECT_TRUE(Named(s->m_trackHead, "position")->m_isCreationTrack);
}

TEST_F(SequenceLoad, MessageAndMomentKeyframesAreRewrittenAndBoundAtPreparation) {
    Pack::Game game;
    // Base 0 will do because this test reads no tracks; the links then name ids that need not
    // belong to this sequence.
    game.sequences = {AllTracks(0)};
    ASSERT_EQ(Load(game), "");
    CSequence* s = SequenceManager_GetSequence(0);
    // 29.9999 snaps to the length 30; 29.9997 stays; every length becomes 0.
    SequenceKeyframeStore* messages = s->m_messageEventKeyframes;
    // All three messages survive as separate keyframes, since 29.9997 and 30 are different frames.
    // In frame order the key written second, at 10, comes first.
    ASSERT_EQ(messages->GetKeyframeCount(), 3);
    EXPECT_EQ(messages->At(0)->m_frame, 10.0f);
    EXPECT_EQ(messages->At(1)->m_frame, 29.9997f);
    EXPECT_EQ(messages->At(2)->m_frame, 30.0f);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(messages->At(k)->m_length, 0.0f);
    const auto* hello = static_cast<SequenceMessageEventKeyframeData*>(messages->At(0)->FirstChannel());
    EXPECT_EQ(hello->m_events, (std::vector<std::string>{"hello", "world"}));

    // Event functions: two named entries bind or count, the empty one is
    // skipped, kind -1 counts without binding.
    EXPECT_EQ(s->m_namedEventCount, 3);
    // Of the three counted entries only the "abs" of kind 0 is held here; preparation then exposes
    // it as event_create.
    EXPECT_EQ(s->m_eventFunctions.Count(), 1);
    // Function names are turned into callable values here, after loading, so the moment and event
    // checks below must follow this call.
    ASSERT_TRUE(Sequence_Prepare());
    EXPECT_EQ(KindOf(*s->GetVariable("event_create")), KIND_OBJECT);
    SequenceKeyframeStore* moments = s->m_momentKeyframes;
    ASSERT_EQ(moments->GetKeyframeCount(), 2);
    auto* bound = static_cast<SequenceMomentKeyframeData*>(moments->At(0)->FirstChannel());
    auto* unbound = static_cast<SequenceMomentKeyframeData*>(moments->At(1)->FirstChannel());
    EXPECT_EQ(KindOf(*EventOf(bound)), KIND_OBJECT);
    // Cleared once the name has been resolved to a function. The moment without a function keeps
    // the number -1 as its event instead.
    EXPECT_FALSE(bound->m_hasFunctionName);
    EXPECT_EQ(KindOf(*EventOf(unbound)), KIND_NUMBER);
    EXPECT_EQ(EventOf(unbound)->val, -1.0);
}

TEST_F(SequenceLoad, TheTableAnswersByIndexAndNameAndAChunkOfNoneSucceeds) {
    Pack::Game game;
    Pack::Sequence a, b;
    a.name = "seq_a";
    a.length = 12;
    b.name = "seq_b";
    // The same sequence sits at 0 and 2, so the look-up by name has to answer the first, and
    // freeing index 1 leaves a gap between two live ones.
    game.sequences = {a, b, a};
    ASSERT_EQ(Load(game), "");
    EXPECT_EQ(SequenceAssets::FindSequenceIndex("seq_a"), 0);
    EXPECT_EQ(SequenceAssets::FindSequenceIndex("seq_c"), -1);
    EXPECT_STREQ(SequenceAssets::GetSequenceName(1), "seq_b");
    EXPECT_EQ(SequenceAssets::GetSequenceName(7), nullptr);
    // Starts at -1 so that the check below proves the look-up wrote the type.
    int type = -1;
    EXPECT_EQ(Asset_FindByName("seq_b", &type), 1);
    EXPECT_EQ(type, 9);
    // A freed slot below the last live sequence leaves the others listed.
    SequenceAssets::FreeSequence(SequenceManager_GetSequence(1));
    std::vector<int32_t> ids;
    SequenceAssets::ListSequences(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2}));
    EXPECT_FALSE(SequenceAssets::SequenceExists(1));

    // A chunk of count 0: nothing, and success.
    game.sequences.clear();
    // One sequence is written and the chunk's count word is then overwritten with 0. Capacity
    // going from 3 to 0 also shows that the second load drops the table of the first.
    Pack::Sequence placeholder;
    game.sequences = {placeholder};
    EXPECT_EQ(Load(game, [](std::vector<uint8_t>& b, uint32_t body) { formtest::WriteU32(b, body + L::Count, 0); }), "");
    EXPECT_EQ(SequenceAssets::Capacity(), 0);
}

TEST_F(SequenceLoad, AMomentChannelConsumesTwoWordsOrThreeByItsCount) {
    // A moment with count 0 followed by one with count 1: both read; the
    // second binds its function.
    Pack::Game game;
    Pack::Sequence s;
    Pack::SeqChannel none, abs;
    abs.function = "abs";
    // The order matters: if the moment without a function took too many or too few words, the next
    // one would be read from the wrong place and would not bind "abs".
    s.moments = {Key(1, 0, {none}), Key(2, 0, {abs})};
    game.sequences = {s};
    ASSERT_EQ(Load(game), "");
    ASSERT_TRUE(Sequence_Prepare());
    SequenceKeyframeData* second = SequenceManager_GetSequence(0)->m_momentKeyframes->At(1)->FirstChannel();
    EXPECT_EQ(KindOf(*EventOf(second)), KIND_OBJECT);
}

// A sequence whose one track holds a chain of children depth deep.
Pack::Sequence Nested(int32_t depth) {
    Pack::Sequence s;
    s.name = "seq_deep";
    Pack::SeqTrack track = Track("GroupTrack", "leaf");
    // Builds from the inside out: each pass wraps the track so far in a new parent. Depth 2 gives
    // g > g > leaf, so a depth of n yields n + 1 tracks in one line.
    for (int32_t d = 0; d < depth; ++d) {
        Pack::SeqTrack parent = Track("GroupTrack", "g");
        parent.children = {track};
        track = parent;
    }
    s.tracks = {track};
    return s;
}

TEST_F(SequenceLoad, DamagedRecordsFailWithOneMessageNamingTheSequenceAndTrack) {
    Pack::Game game;
    Pack::Sequence s;
    s.name = "seq_d";
    Pack::SeqTrack frames = Track("SpriteFramesTrack", "frames", {Key(0, 1, {Index(0, 0)})});
    Pack::SeqChannel abs;
    abs.function = "abs";
    s.moments = {Key(1, 0, {abs})};
    s.tracks = {frames};
    game.sequences = {s};
    // An undamaged copy, used to work out where each field lies. Load writes the same game again,
    // so the offsets hold for its bytes as long as game is not changed in between.
    const std::vector<uint8_t> good = formtest::Write(game);
    const uint32_t body = formtest::ChunkBody(good, FormLayout::Tag::SEQN);
    const uint32_t record = formtest::ReadU32(good, body + L::Offsets);
    // With no message keyframes, the track count directly follows the record head and takes 4
    // bytes, so the first track starts right after it.
    const uint32_t track = record + L::HeadSize + 4;  // no messages, then the track count
    const uint32_t size = static_cast<uint32_t>(good.size());
    // The record ends the chunk with the moment's event count and name.
    const uint32_t chunkEnd = body + formtest::ReadU32(good, body - 4);
    // message is only the beginning of the expected error, since some texts go on with an offset.
    // The counts appear in decimal: 0x10000000 is 268435456 and 0x08000000 is 134217728. The
    // unknown type is made by pointing the type name at the track's own name, a readable text that
    // names no type.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    } cases[] = {
        {"record outside", [&](auto& b) { Poke(b, body + L::Offsets, size - 8); },
         "Damaged game file: sequence 0: the record lies outside the file"},
        {"name outside", [&](auto& b) { Poke(b, record + L::Name, size + 100); },
         "Damaged game file: sequence 0: the name text at offset"},
        {"track count", [&](auto& b) { Poke(b, record + L::HeadSize, 0x10000000); },
         "Damaged game file: sequence 0 \"seq_d\": 268435456 tracks do not fit in the file"},
        {"unknown type", [&](auto& b) { Poke(b, track + L::TrackTypeName, formtest::ReadU32(good, track + L::TrackName)); },
         "Damaged game file: sequence 0 \"seq_d\", track 0 \"frames\": the track type \"frames\" names no track type"},
        {"keyframe count", [&](auto& b) { Poke(b, (track + L::TrackHeadSize + 3) & ~3u, 0x7FFFFFFF); },
         "Damaged game file: sequence 0 \"seq_d\", track 0 \"frames\": 2147483647 keyframes do not fit in the file"},
        {"child count", [&](auto& b) { Poke(b, track + L::TrackChildCount, 0x08000000); },
         "Damaged game file: sequence 0 \"seq_d\", track 0 \"frames\": 134217728 child tracks do not fit in the file"},
        {"moment count", [&](auto& b) { Poke(b, chunkEnd - 8, 2); },
         "Damaged game file: sequence 0 \"seq_d\": moment keyframe 0 names 2 functions in one channel"},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        // The body offset Load passes is ignored because the cases captured theirs from the
        // undamaged copy.
        const std::string error = Load(game, [&](std::vector<uint8_t>& b, uint32_t) { c.damage(b); });
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(SequenceAssets::Capacity(), 0) << c.what;  // nothing of the chunk is kept
    }
}

TEST_F(SequenceLoad, ChildTracksNestAtMost64Deep) {
    Pack::Game game;
    // 64 wrappers around the leaf put it 64 levels below the top track, the deepest that loads;
    // one more must fail.
    game.sequences = {Nested(64)};
    EXPECT_EQ(Load(game), "");
    game.sequences = {Nested(65)};
    const std::string error = Load(game);
    EXPECT_NE(error.find("child tracks nest deeper than 64"), std::string::npos) << error;
}

TEST_F(SequenceLoad, ALinkChainThatComesBackOnItselfEndsAtTheTrackWithOneLine) {
    // Taken before loading so that the two tracks get base and base + 1, which lets each name the
    // other as its link target.
    const int32_t base = SequenceTrack_NextId();
    Pack::Game game;
    Pack::Sequence s;
    Pack::SeqTrack a = Track("SpriteFramesTrack", "a", {Key(0, 1, {Index(0, 1)})});
    Pack::SeqTrack b = Track("SpriteFramesTrack", "b", {Key(0, 1, {Index(0, 2)}), Key(1, 1, {Index(0, 3)})});
    a.modifiers = {{0, base + 1}};
    b.modifiers = {{0, base}};
    s.tracks = {a, b};
    game.sequences = {s};
    ASSERT_EQ(Load(game), "");
    CSequence* seq = SequenceManager_GetSequence(0);
    // The list runs opposite to the file, so the first track written, a, is the tail and b is the
    // head.
    SequenceTrack* trackA = seq->m_trackTail;
    SequenceTrack* trackB = seq->m_trackHead;
    // b, read second, found its chain coming back to it and kept its own
    // keyframes (one line while loading); a's chain ends at a, logged once.
    g_lines.clear();
    EXPECT_EQ(trackB->LinkChainEnd(), trackB);
    EXPECT_EQ(trackB->GetKeyframeCount(), 2);
    EXPECT_EQ(trackA->LinkChainEnd(), trackA);
    EXPECT_EQ(trackA->GetKeyframeCount(), 1);
    // Follows the same broken chain again without checking the count; the next line then shows
    // that the repeated calls added no second message.
    trackA->GetKeyframeCount();
    EXPECT_EQ(g_lines.size(), 1u);
}

TEST_F(SequenceLoad, ASpriteTakesItsOriginFromItsSequenceBlock) {
    Pack::Game game;
    Pack::Sprite sprite;
    sprite.name = "spr_seq";
    // Differs from the sequence's origin of 2, so the check shows which of the two the sprite ends
    // up with.
    sprite.xOrigin = 7;
    Pack::Sequence s;
    s.xOrigin = 2;
    s.yOrigin = -3;
    s.tracks = {Track("SpriteFramesTrack", "frames", {Key(4, 2, {Index(0, 0)})})};
    sprite.sequence = {s};
    game.sprites = {sprite};
    // Does not use Load, which reads the SEQN chunk: this sequence lies inside the sprite's record
    // and is read by Sprite_Load.
    bytes = formtest::Write(game);
    image = std::make_unique<formtest::ExactImage>(bytes);
    ASSERT_TRUE(LoadGameHeader(image->data(), image->size()));
    const uint32_t body = formtest::ChunkBody(bytes, FormLayout::Tag::SPRT);
    ASSERT_TRUE(Sprite_Load(image->data() + body, formtest::ReadU32(bytes, body - 4), image->data())) << GameFile_GetError();
    const CSprite* loaded = Sprite_Data(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_xOrigin, 2);
    EXPECT_EQ(loaded->m_yOrigin, -3);
    float start = -1;
    // The only frame key starts at 4, not 0, so the answer must come from the keyframe; start is
    // preset to -1 to show it was written.
    EXPECT_TRUE(Sprite_GetFirstFrameKeyStart(loaded, &start));
    EXPECT_EQ(start, 4.0f);
    Sprite_Init();
}

// The sprites are read before the curve chunk: a curve a sprite's track owns
// stays in the table, in the slot after the chunk's curves.
TEST_F(SequenceLoad, ACurveASpritesTrackOwnsStaysInTheTableAfterTheCurveChunk) {
    Pack::Game game;
    game.curves = {{true, "first", {Ramp()}}, {true, "second", {Ramp()}}};
    Pack::Sprite sprite;
    sprite.name = "spr_owned";
    Pack::Sequence s;
    Pack::SeqTrack real = Track("RealTrack", "real", {Key(0, 1, {Value(0, 1)})});
    real.curves = {{true, "", {{"half", 0, 16, {{0, 0}, {1, 2}}}}}};
    s.tracks = {real};
    sprite.sequence = {s};
    game.sprites = {sprite};
    bytes = formtest::Write(game);
    image = std::make_unique<formtest::ExactImage>(bytes);
    ASSERT_TRUE(LoadGameHeader(image->data(), image->size()));
    // The order of the tags is the point of the test: the sprite's curve exists before the chunk's
    // two curves are read, and it must neither be lost nor keep a slot they need.
    for (uint32_t tag : {FormLayout::Tag::SPRT, FormLayout::Tag::ACRV}) {
        const uint32_t body = formtest::ChunkBody(bytes, tag);
        const bool read = tag == FormLayout::Tag::SPRT
                              ? Sprite_Load(image->data() + body, formtest::ReadU32(bytes, body - 4), image->data())
                              : AnimCurve_Load(image->data() + body, formtest::ReadU32(bytes, body - 4), image->data());
        ASSERT_TRUE(read) << GameFile_GetError();
    }
    const CSprite* loaded = Sprite_Data(0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->m_pSequence, nullptr);
    SequenceTrack* track = Named(loaded->m_pSequence->m_trackHead, "real");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->m_ownedCurves.size(), 1u);
    AnimationCurve* owned = track->m_ownedCurves[0];
    // The chunk's curves take 0 and 1, so the owned curve ends at 2, and the table must hand back
    // the same object the track points to.
    EXPECT_EQ(owned->m_index, 2);
    EXPECT_EQ(AnimCurve_Get(2), owned);
    std::vector<int32_t> ids;
    AnimCurve_GetIds(&ids);
    // Three ids without a gap or a repeat: the owned curve is listed once and did not push out
    // either curve of the chunk.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_STREQ(AnimCurve_GetName(0), "first");
    ASSERT_NE(AnimCurve_Get(2), nullptr);
    // The curve runs from 0 at 0 to 2 at 1, so halfway it gives 1. This shows that the points are
    // intact as well as the table entry.
    EXPECT_FLOAT_EQ(AnimCurve_Get(2)->m_channels[0]->Evaluate(0.5f), 1.0f);
    Sprite_Init();
}

}  // namespace
