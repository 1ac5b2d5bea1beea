// The script view of sequences, tracks, keyframes and keyframe data, read
// and written through their properties as (call, expected) rows; track lists
// that would share entries or loop; and edits of keyframes that the next
// evaluation follows.
#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "runtime/Files/Function/Function_TestCall.h"
#include "support/BuiltinCall.h"

#include "Code/Code_Function.h"
#include "Base/Debug_Console.h"
#include "Function/Function_Resource.h"
#include "Layer/Layer_Types.h"
#include "Code/Code_MainObject.h"
#include "Code/Code_Variable.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Main.h"
#include "Sequence/Sequence_Struct.h"
#include "Sequence/Sequence_Track.h"
#include "Variable/Variable_BuiltIn.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using fntest::A;

// BuiltinTest is a test class with a TestBody still to be defined, so the empty override makes it
// concrete. SequenceStructs already derives from KitFixture and holds this one as a member, for
// its Make, Args and Keep.
struct Values : fntest::BuiltinTest {
    void TestBody() override {}
};

// The log hook is a bare function pointer with no user data, so the captured text has to live in a
// global. Capture adds no separator between lines, and the tests search the text for a substring
// instead of comparing it whole.
std::string g_console;
void Capture(const char* line) { g_console += line; }

// Set up per test: properties are read and written through the cells on an object's prototype, and
// results come back as strings so that values, object names and error messages can all stand in
// the same column of a table. SetUp and TearDown must be called on values by hand, because it is a
// member and the test framework does not run it.
struct SequenceStructs : kit::KitFixture {
    Values values;
    void SetUp() override {
        KitFixture::SetUp();
        values.SetUp();
        Function_ResourceSequence_Register();
        // Prototypes made under an earlier test's variable names go.
        Sequence_ForgetPrototypes();
        // Emptied before the hook goes in, since the global outlives a test and a message from an
        // earlier one could otherwise satisfy a find.
        g_console.clear();
        Console_SetSystemLog(&Capture);
    }
    void TearDown() override {
        // Unhooked first, so that nothing logged during the rest of the teardown reaches Capture.
        // The remaining steps undo SetUp in reverse: sequences, then values, then the kit.
        Console_SetSystemLog(nullptr);
        SequenceManager::FreeAll();
        values.TearDown();
        KitFixture::TearDown();
    }
    static A Obj(CObjectBase* object) { return A::Kind(KIND_OBJECT, reinterpret_cast<intptr_t>(object)); }
    // The accessor a member read or write finds on the class's prototype.
    // A name that is also a built-in variable ("visible") may sit under
    // either slot, depending on the names an earlier test's game bound.
    static RValue* Cell(CObjectBase* object, const char* name) {
        // A cell that exists but is unset counts as missing, so the lookup goes on to the next
        // slot instead of stopping at an empty one.
        const auto set = [](RValue* cell) { return cell && KindOf(*cell) != KIND_UNSET ? cell : nullptr; };
        if (RValue* cell = set(object->m_prototype->FindVariable(name))) return cell;
        int32_t slot = Variable_BuiltIn_Find(name);
        if (slot < 0) slot = Variable_GetOrAddSlot(nullptr, name);
        return set(object->m_prototype->FindOwnVar(slot));
    }
    // Reads a property and renders the result as text. A 32-bit integer gets the prefix "int ",
    // which lets a row tell it from other number kinds: traits reads "int 0" while subType reads
    // "8". Named objects show their test name, and with the default index the property is read as
    // a whole.
    std::string Get(CObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
        testbuiltins::Result r;
        try {
            RValue* cell = Cell(object, name);
            if (!cell) return "no property";
            RValue_GetOrCallProperty(&r.v, cell, object, index);
        } catch (const QBZKCException& e) {
            // A script error becomes an ordinary result string, so a row can expect a failure in
            // the same way as a value.
            return std::string("error: ") + e.Message();
        }
        if (KindOf(r.v) == KIND_ARRAY) {
            std::string s = "[";
            for (int32_t i = 0; i < r.v.pArray->m_length; ++i) {
                // Elements of an array carry no "int " prefix, whatever their number kind; objects
                // inside it go through Name, which is how a track list reads "[t1,t2,t3]".
                const RValue& e = r.v.pArray->m_pArray[i];
                s += i ? "," : "";
                s += KindOf(e) == KIND_OBJECT ? Name(e.pObj) : fntest::Show(e);
            }
            return s + "]";
        }
        if (KindOf(r.v) == KIND_OBJECT) return Name(r.v.pObj);
        if (KindOf(r.v) == KIND_INT32) return "int " + std::to_string(r.v.v32);
        return fntest::Show(r.v);
    }
    // An empty string means the write raised no error, not that the value was taken: an
    // out-of-bounds interpolation also gives "" and leaves the property as it was. Rows that care
    // follow the write with a read.
    std::string Set(CObjectBase* object, const char* name, const A& value, int32_t index = ARRAY_INDEX_WHOLE) {
        try {
            RValue* cell = Cell(object, name);
            if (!cell) return "no property";
            RValue_AssignOrSetProperty(cell, values.Make(value), object, index);
        } catch (const QBZKCException& e) {
            return std::string("error: ") + e.Message();
        }
        return "";
    }
    // Builds an array argument from a vector filled at run time, for key and channel lists that
    // are put together in a loop.
    static A List(std::vector<A> items) {
        A a;
        a.type = A::Array;
        a.items = std::move(items);
        return a;
    }
    // A built-in's struct result.
    CObjectBase* Make(const char* name, const std::vector<A>& args) {
        int id = -1;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        // The result cell is registered with values instead of being a local, and starts as
        // undefined, so a built-in that leaves it alone makes this function return null instead of
        // reading a stray kind.
        RValue* result = values.Keep(RValue{});
        RValue_SetUndefined(result);
        CallBuiltinRow(id, *result, nullptr, nullptr, static_cast<int>(args.size()), values.Args(args));
        return KindOf(*result) == KIND_OBJECT ? result->pObj : nullptr;
    }
    // Objects a test names in its rows.
    std::vector<std::pair<CObjectBase*, std::string>> names;
    // The first entry for the pointer wins, and an object that was not registered falls back to
    // its class name, so failure messages stay readable for the unnamed keyframe data.
    std::string Name(CObjectBase* object) {
        for (auto& [o, n] : names)
            if (o == object) return n;
        return object->m_class;
    }
    template <class T>
    T* Named(T* object, const char* name) {
        // Returning the argument with its own static type lets creation and naming be one
        // expression.
        names.emplace_back(object, name);
        return object;
    }
    SequenceTrack* NewTrack(int32_t type, const char* name) { return Named(SequenceTrack_Create(type), name); }
    // Makes a keyframe one frame long. The data, if there is any, is filed under its own
    // m_channel, which therefore has to be set before the call; null leaves the keyframe without
    // channels.
    static SequenceKeyframe* KeyWith(int32_t type, float frame, SequenceKeyframeData* data) {
        SequenceKeyframe* key = SequenceKeyframe_Create(type);
        key->m_frame = frame;
        key->m_length = 1;
        if (data) key->m_channels.Insert(data->m_channel, data);
        return key;
    }
};

// One step of a table. With write false, value is ignored and result is the text Get returns; with
// write true, result is the error from Set, or "" if none was raised. Rows run in order on shared
// objects, so a row inserted or moved can change what later rows read.
struct Row {
    CObjectBase* object;
    const char* name;
    bool write;
    A value;
    int32_t index;
    std::string result;  // of the read, or the write's error
};
constexpr int32_t W = ARRAY_INDEX_WHOLE;

TEST_F(SequenceStructs, SequencesAndTracksAsRows) {
    CSequence* s = Named(SequenceAssets::CreateSequence(), "s");
    s->m_length = 60;
    // The clip mask is the first track made: the plain tracks' shared class
    // must not take its rows.
    auto* clip = Named(static_cast<SequenceTrack*>(SequenceTrack_Create(SEQ_TRACK_CLIPMASK)), "clip");
    SequenceTrack* t = NewTrack(SEQ_TRACK_GRAPHIC, "t");
    SequenceTrack* t1 = NewTrack(SEQ_TRACK_GRAPHIC, "t1");
    SequenceTrack* t2 = NewTrack(SEQ_TRACK_GRAPHIC, "t2");
    SequenceTrack* t3 = NewTrack(SEQ_TRACK_GRAPHIC, "t3");
    SequenceTrack* group = NewTrack(SEQ_TRACK_GROUP, "group");
    SequenceTrack* real = NewTrack(SEQ_TRACK_REAL, "real");
    SequenceTrack* mask1 = NewTrack(SEQ_TRACK_CLIPMASK_MASK, "mask1");
    SequenceTrack* mask2 = NewTrack(SEQ_TRACK_CLIPMASK_MASK, "mask2");
    SequenceTrack* subject = NewTrack(SEQ_TRACK_CLIPMASK_SUBJECT, "subject");
    // The frames are 1 and 2, yet the table assigns them as k2, k1 and reads "[k2,k1]": a keyframe
    // list keeps the order it was given and is not sorted by frame.
    SequenceKeyframe* k1 = Named(KeyWith(SEQ_TRACK_GRAPHIC, 1, nullptr), "k1");
    SequenceKeyframe* k2 = Named(KeyWith(SEQ_TRACK_GRAPHIC, 2, nullptr), "k2");
    // A track belongs to one list at a time. Giving t1, t2, t3 to s empties t, and s lists them in
    // reverse while a track keeps the given order. Passing t1, t2, t1 to t leaves "[t2,t1]" and
    // takes both from s, which keeps t3. An array with a bad entry changes nothing, even if the
    // entries before it are valid: after {t1, 5} fails, s still holds all three. Since t1 is then
    // a child of t, putting t under t1 would close a loop and is refused.
    const Row rows[] = {
        {t, "visible", false, {}, W, "1"},
        {t, "visible", true, A(0), W, ""},
        {t, "visible", false, {}, W, "0"},
        {t, "visible", true, A(0), W, ""},
        {t, "visible", true, A(1), W, ""},
        {t, "visible", false, {}, W, "1"},
        {t, "enabled", false, {}, 0, "error: trying to index a property which is not an array"},
        {t, "name", true, A("image_angle"), W, ""},
        {t, "subType", false, {}, W, "8"},
        {t, "name", true, A("Rotation"), W, ""},
        {t, "subType", false, {}, W, "0"},
        {t, "name", true, A(5), W, ""},
        {t, "name", false, {}, W, "'5'"},
        {t, "type", true, A(3), W, "error: Unable to set property"},
        {t, "traits", false, {}, W, "int 0"},
        {t, "tracks", true, A::Arr({Obj(t1), Obj(t2), Obj(t3)}), W, ""},
        {t, "tracks", false, {}, W, "[t1,t2,t3]"},
        {t1, "tracks", false, {}, 0, "error: trying to access index 0 from an array with 0 elements"},
        {s, "tracks", true, A::Arr({Obj(t1), Obj(t2), Obj(t3)}), W, ""},
        {s, "tracks", false, {}, W, "[t3,t2,t1]"},
        {t, "tracks", false, {}, W, "[]"},  // they left t for s
        {t, "tracks", true, A::Arr({Obj(t1), A(5)}), W, "error: Entry 1 in array passed to tracks property is not a track"},
        {s, "tracks", false, {}, W, "[t3,t2,t1]"},
        {t, "tracks", true, A(5), W, ""},
        {t, "tracks", true, A::Arr({Obj(t1), Obj(t2), Obj(t1)}), W, ""},  // t1 keeps its last place
        {t, "tracks", false, {}, W, "[t2,t1]"},
        {s, "tracks", false, {}, W, "[t3]"},
        {t1, "tracks", true, A::Arr({Obj(t)}), W,
         "error: Entry 0 in array passed to tracks property is the track itself or one of its parents"},
        {t, "tracks", true, A::Arr({Obj(t)}), W,
         "error: Entry 0 in array passed to tracks property is the track itself or one of its parents"},
        {t, "tracks", false, {}, W, "[t2,t1]"},
        {t, "tracks", true, A::Arr({}), W, ""},
        {t, "tracks", false, {}, W, "[]"},
        {t, "tracks", true, A::Arr({}), 0, "error: Can't currently set an individual element of the tracks property"},
        {group, "keyframes", false, {}, W, "-1"},
        {group, "keyframes", true, A::Arr({}), W, "error: Track data is corrupted"},
        {t, "keyframes", true, A::Arr({Obj(k2), Obj(k1)}), W, ""},
        {t, "keyframes", false, {}, W, "[k2,k1]"},
        {t, "keyframes", true, A::Arr({A(1)}), W, "error: Invalid value found in keyframe array passed to keyframes property"},
        {real, "interpolation", true, A(2), W, ""},
        {real, "interpolation", false, {}, W, "0"},
        {t, "interpolation", false, {}, W, "no property"},
        {clip, "mask", true, Obj(subject), W, "error: Attempting to set mask track to an invalid value"},
        {clip, "mask", true, Obj(mask1), W, ""},
        {clip, "subject", true, Obj(subject), W, ""},
        {clip, "mask", true, Obj(mask2), W, ""},
        {clip, "tracks", false, {}, W, "[subject,mask2]"},
        {clip, "mask", false, {}, W, "mask2"},
        {group, "mask", false, {}, W, "no property"},
        {group, "subject", false, {}, W, "no property"},
        {mask1, "mask", false, {}, W, "no property"},
        {t, "subject", false, {}, W, "no property"},
        {group, "visible", false, {}, W, "1"},
        {s, "loopmode", true, A(2), W, ""},
        {s, "loopmode", true, A(-1), W, ""},
        {s, "loopmode", false, {}, W, "2"},
        {s, "length", true, A(-5), W, ""},
        {s, "length", false, {}, W, "0"},
        {s, "messageEventKeyframes", false, {}, 0, "error: trying to index a property which is not an array"},
        {s, "event_step", false, {}, W, "no property"},  // a plain member, not a property
    };
    // EXPECT, not ASSERT, so one wrong row does not hide the others; but as state carries over,
    // the first failure is the one to look at.
    for (const Row& r : rows) {
        const std::string got = r.write ? Set(r.object, r.name, r.value, r.index) : Get(r.object, r.name, r.index);
        EXPECT_EQ(got, r.result) << Name(r.object) << "." << r.name << (r.write ? " =" : "");
    }
    // Out-of-range writes to interpolation and loopmode raise no script error and keep the old
    // value, here 0 and 2, so the log is the one place where the refusal shows. A negative length
    // behaves differently: -5 is stored as 0.
    EXPECT_NE(g_console.find("Trying to set interpolation property of track to out-of-bounds value 2.000000"),
              std::string::npos);
    EXPECT_NE(g_console.find("Trying to set loopmode property of sequence to out-of-bounds value -1.000000"),
              std::string::npos);
    // Every list is a chain that ends.
    int32_t links = 0;
    // The cap of 10 turns a looped chain into a wrong count instead of a hang. One link is right:
    // t took t1 and t2 from s, and emptying t afterwards did not give them back, which leaves t3.
    for (SequenceTrack* x = s->m_trackHead; x && links < 10; x = x->m_next) ++links;
    EXPECT_EQ(links, 1);
}

TEST_F(SequenceStructs, InstancesAndKeyframeDataAsRows) {
    CSequence* s = Named(SequenceAssets::CreateSequence(), "s");
    s->m_length = 60;
    CSequenceInstance* instance = Named(SequenceManager::NewInstance(), "instance");
    // Linked by index before the table runs, because headPosition is limited by the length of the
    // sequence: 1000 becomes 60 and -3 becomes 0.
    instance->m_sequenceIndex = s->m_index;
    auto* colour = static_cast<SequenceColourKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_COLOUR));
    auto* real = static_cast<SequenceRealKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_REAL));
    auto* text = SequenceKeyframeData_Create(SEQ_TRACK_TEXT);
    auto* frames = SequenceKeyframeData_Create(SEQ_TRACK_SPRITEFRAMES);
    auto* nested = SequenceKeyframeData_Create(SEQ_TRACK_SEQUENCE);
    auto* messages = SequenceKeyframeData_Create(SEQ_KEYS_MESSAGE);
    AnimationCurve* loose = Named(new AnimationCurve(), "loose");
    SequenceKeyframe* key = SequenceKeyframe_Create(SEQ_TRACK_REAL);
    SequenceKeyframeData* c[3];
    // The digit in each name is the channel: c3, c1, c2 are made, and later passed, in that order.
    // The keyframe reads back "[c1,c2,c3]", so channels come out by number and not by position in
    // the array, and c1 passed twice is kept once.
    for (int32_t i = 0; i < 3; ++i) {
        c[i] = Named(SequenceKeyframeData_Create(SEQ_TRACK_REAL), i == 0 ? "c3" : i == 1 ? "c1" : "c2");
        c[i]->m_channel = i == 0 ? 3 : i;
    }
    // Some writes affect another property. Setting value on real drops its curve, so curve then
    // reads -1. Writing 255 to colour as a single number makes element 1 read 1 and element 0 read
    // 0, while an array must have exactly four entries, as the three-entry row shows. The events
    // write with a number in it fails as a whole and names the index of the bad entry.
    const Row rows[] = {
        {instance, "headPosition", true, A(1000), W, ""},
        {instance, "headPosition", false, {}, W, "60"},
        {instance, "headPosition", true, A(-3), W, ""},
        {instance, "headPosition", false, {}, W, "0"},
        {instance, "volume", true, A(-1), W, ""},
        {instance, "volume", false, {}, W, "0"},
        {instance, "headDirection", true, A(0), W, ""},
        {instance, "headDirection", false, {}, W, "1"},
        {instance, "paused", true, A(1), W, "error: Unable to set property"},
        {instance, "sequence", false, {}, W, "s"},
        {instance, "sequence", true, A(99), W, ""},
        {instance, "elementID", false, {}, W, "-1"},
        {instance, "activeTracks", false, {}, W, "[]"},
        {frames, "imageIndex", false, {}, W, "0"},
        {frames, "channel", false, {}, W, "-1"},
        {frames, "objectIndex", false, {}, W, "no property"},
        {colour, "colour", true, A::Arr({A(1), A(1), A(0), A(0)}), W, ""},
        {colour, "color", false, {}, W, "[1,1,0,0]"},
        {colour, "colour", false, {}, 4, "error: trying to access index 4 from an array with 4 elements"},
        {colour, "colour", true, A::Arr({A(1), A(1), A(0)}), W, "error: Invalid array passed to color property"},
        {colour, "colour", true, A(255), W, ""},
        {colour, "colour", false, {}, 1, "1"},
        {colour, "colour", false, {}, 0, "0"},
        {real, "curve", true, Obj(loose), W, ""},
        {real, "curve", false, {}, W, "loose"},
        {real, "value", true, A(2), W, ""},
        {real, "curve", false, {}, W, "-1"},
        {real, "curve", true, A(77), W, "error: Invalid curve passed to curve property of keyframe channel"},
        {nested, "sequence", true, A(-1), W, "error: Invalid sequence passed to sequence property of keyframe channel"},
        {nested, "sequence", true, Obj(s), W, ""},
        {nested, "sequence", false, {}, W, "s"},
        {text, "alignmentV", true, A(2), W, ""},
        {text, "alignmentH", true, A(300), W, ""},
        {text, "alignmentH", false, {}, W, "int 44"},
        {text, "alignmentV", false, {}, W, "int 2"},
        {messages, "events", true, A::Arr({A("a"), A(5)}), W,
         "error: Entry 1 in array passed to events property is not a string"},
        {messages, "events", true, A::Arr({A("a"), A("b")}), W, ""},
        {messages, "events", false, {}, 1, "'b'"},
        {messages, "events", false, {}, 2, "error: Trying to access entry 2 in an array with 2 elements"},
        {key, "channels", true, A::Arr({Obj(c[0]), Obj(c[1]), Obj(c[2])}), W, ""},
        {key, "channels", false, {}, W, "[c1,c2,c3]"},
        {key, "channels", false, {}, 0, "c1"},
        {key, "channels", true, A::Arr({Obj(c[1]), Obj(c[1])}), W, ""},
        {key, "channels", false, {}, W, "[c1]"},
        {key, "channels", true, A::Arr({A(1)}), W, "error: Entry 0 in array passed to channels property is not an keyframe channel"},
        {key, "stretch", true, A(1), W, ""},
        {key, "stretch", false, {}, W, "1"},
    };
    for (const Row& r : rows) {
        const std::string got = r.write ? Set(r.object, r.name, r.value, r.index) : Get(r.object, r.name, r.index);
        EXPECT_EQ(got, r.result) << Name(r.object) << "." << r.name << (r.write ? " =" : "");
    }
    EXPECT_EQ(colour->m_colour, 255u);
    // Both alignments share one integer, vertical above the low byte. The horizontal write of 300
    // is 0x12C, of which the low byte 0x2C, or 44, is kept; with vertical 2 that gives 0x22C. The
    // excess bit must not spill into the vertical part, which still reads 2.
    EXPECT_EQ(static_cast<SequenceTextKeyframeData*>(text)->m_alignment, 0x22C);
    // Assigning 99 as the instance's sequence returned no error; the message in the log is what
    // reports it.
    EXPECT_NE(g_console.find("sequence property - specified sequence does not exist"), std::string::npos);
}

TEST_F(SequenceStructs, AnEditedKeyframeReachesTheNextEvaluation) {
    auto* track = static_cast<SequenceParamTrack*>(SequenceTrack_Create(SEQ_TRACK_REAL));
    // Set directly here, without going through the name property, and it is what sends the track's
    // value to rotation in the evaluated result.
    track->m_subType = SEQ_PROP_ROTATION;
    track->m_interpolation = 1;
    SequenceRealKeyframeData* data[2];
    for (int32_t k = 0; k < 2; ++k) {
        data[k] = static_cast<SequenceRealKeyframeData*>(SequenceKeyframeData_Create(SEQ_TRACK_REAL));
        data[k]->m_channel = 0;
        data[k]->m_value = k == 0 ? 0.0f : 100.0f;
        // A new map is needed on each pass, as it is moved into the keyframe. The data pointer is
        // kept in data[k], so the table below can edit the value after the keyframe has it.
        KeyframeChannelMap map(1);
        map.Insert(0, data[k]);
        track->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), k * 10.0f, 1);
    }
    SequenceTrack* graphic = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
    graphic->AddChild(track);
    // Every call evaluates into new values, so a result cannot be left over from the call before.
    // The head is passed in and does not move: all the checks look at frame 5, halfway between the
    // keys at 0 and 10.
    const auto rotation = [&](float head) {
        SequenceEvalValues v;
        SequenceTrack_EvaluateChildren(graphic, &v, ~uint64_t{0}, head, 20);
        return v.rotation;
    };
    EXPECT_FLOAT_EQ(rotation(5), 50);
    const struct {
        CObjectBase* object;
        const char* name;
        A value;
        float at5;
    } edits[] = {
        {data[1], "value", A(200), 100},
        {track->GetOwnKeyframes()->At(1), "frame", A(5), 200},
        {track->GetOwnKeyframes()->At(1), "frame", A(10), 100},
        {track, "keyframes", A::Arr({Obj(track->GetOwnKeyframes()->At(0))}), 0},
    };
    for (const auto& e : edits) {
        // ASSERT, because each expected value builds on the edits before it.
        ASSERT_EQ(Set(e.object, e.name, e.value), "") << e.name;
        EXPECT_FLOAT_EQ(rotation(5), e.at5) << e.name;
    }
}

// A script's sequence from nothing: a graphic track whose x runs from 0 to
// 100 over frames 0 to 10; an edit of the last keyframe's value while it
// plays moves the track from the next step on.
TEST_F(SequenceStructs, ASequenceBuiltFromNothingPlaysAndFollowsAnEditMidPlay) {
    CObjectBase* sequence = Make("sequence_create", {});
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(Set(sequence, "length", A(20)), "");
    // With type 1 and speed 1 the head moves one frame per update, which is what lets the checks
    // below count heads 1, 2, 3.
    ASSERT_EQ(Set(sequence, "playbackSpeedType", A(1)), "");
    ASSERT_EQ(Set(sequence, "playbackSpeed", A(1)), "");
    // The type number must agree along the chain: 1 for the graphic track, its keyframe and its
    // data, 3 for the position track and everything in it.
    CObjectBase* graphic = Make("sequence_track_new", {A(1)});
    CObjectBase* sprite = Make("sequence_keyframe_new", {A(1)});
    ASSERT_EQ(Set(sprite, "length", A(20)), "");
    ASSERT_EQ(Set(sprite, "channels", A::Arr({Obj(Make("sequence_keyframedata_new", {A(1)}))})), "");
    ASSERT_EQ(Set(graphic, "keyframes", A::Arr({Obj(sprite)})), "");
    CObjectBase* position = Make("sequence_track_new", {A(3)});
    ASSERT_EQ(Set(position, "name", A("position")), "");
    ASSERT_EQ(Set(position, "interpolation", A(1)), "");
    std::vector<A> keys;
    CObjectBase* lastX = nullptr;
    // Channel 0 is x and gets frame x 10, so 0 and then 100; channel 1 stays at 0. lastX is
    // overwritten on the second pass and ends up as the x data of the key at frame 10, the one
    // edited during play.
    for (float frame : {0.0f, 10.0f}) {
        CObjectBase* key = Make("sequence_keyframe_new", {A(3)});
        Set(key, "frame", A(frame));
        std::vector<A> channels;
        for (int32_t c = 0; c < 2; ++c) {
            CObjectBase* data = Make("sequence_keyframedata_new", {A(3)});
            Set(data, "channel", A(c));
            Set(data, "value", A(c == 0 ? frame * 10 : 0));
            if (c == 0) lastX = data;
            channels.push_back(Obj(data));
        }
        Set(key, "channels", List(channels));
        keys.push_back(Obj(key));
    }
    ASSERT_EQ(Set(position, "keyframes", List(keys)), "");
    ASSERT_EQ(Set(graphic, "tracks", A::Arr({Obj(position)})), "");
    ASSERT_EQ(Set(sequence, "tracks", A::Arr({Obj(graphic)})), "");

    CSequenceInstance* instance = SequenceManager::NewInstance();
    ASSERT_EQ(Set(instance, "sequence", Obj(sequence)), "");
    CLayerSequenceElement element;
    element.m_instanceIndex = instance->m_id;
    // Reading has a side effect: each call advances the instance by one step before it looks at x,
    // so the number and order of the calls below are part of the test. A result of -1 means that
    // no root node was made.
    const auto x = [&] {
        SequenceManager::UpdateElement(nullptr, &element, 0);
        return instance->m_root ? instance->m_root->m_values.posX : -1.0f;
    };
    EXPECT_FLOAT_EQ(x(), 10);  // head 1
    EXPECT_FLOAT_EQ(x(), 20);  // head 2
    ASSERT_EQ(Set(lastX, "value", A(200)), "");  // x at frame 10 becomes 200
    EXPECT_FLOAT_EQ(x(), 60);  // head 3: 200 x 3 / 10
    SequenceManager::FreeInstance(instance);
}

// A step keeps a node whose child tracks hold their values and replays the
// segments it last read; each edit below, made while it would, still shows
// in the next step.
TEST_F(SequenceStructs, EditsReachTheNextStepWhileTheNodeIsKeptOrReplayed) {
    CObjectBase* sequence = Make("sequence_create", {});
    ASSERT_EQ(Set(sequence, "length", A(40)), "");
    ASSERT_EQ(Set(sequence, "playbackSpeedType", A(1)), "");
    ASSERT_EQ(Set(sequence, "playbackSpeed", A(1)), "");
    CObjectBase* graphic = Make("sequence_track_new", {A(1)});
    CObjectBase* position = Make("sequence_track_new", {A(3)});
    ASSERT_EQ(Set(position, "name", A("position")), "");
    ASSERT_EQ(Set(position, "interpolation", A(1)), "");
    std::vector<A> keys;
    CObjectBase* lastKey = nullptr;
    CObjectBase* lastX = nullptr;
    // After the loop lastKey and lastX refer to the key at frame 10, which the table edits. No
    // channel is written here, so the data keep the one they were created with.
    for (float frame : {0.0f, 10.0f}) {  // x from 0 to 100 over frames 0 to 10, then held
        lastKey = Make("sequence_keyframe_new", {A(3)});
        Set(lastKey, "frame", A(frame));
        lastX = Make("sequence_keyframedata_new", {A(3)});
        Set(lastX, "value", A(frame * 10));
        Set(lastKey, "channels", A::Arr({Obj(lastX)}));
        keys.push_back(Obj(lastKey));
    }
    ASSERT_EQ(Set(position, "keyframes", List(keys)), "");
    ASSERT_EQ(Set(graphic, "tracks", A::Arr({Obj(position)})), "");
    ASSERT_EQ(Set(sequence, "tracks", A::Arr({Obj(graphic)})), "");
    CSequenceInstance* instance = SequenceManager::NewInstance();
    ASSERT_EQ(Set(instance, "sequence", Obj(sequence)), "");
    CLayerSequenceElement element;
    element.m_instanceIndex = instance->m_id;
    // Fetched anew on each use, because the root does not have to exist before the first update
    // and the table is built ahead of it.
    const auto node = [&] { return instance->m_root; };
    // The edit runs first, then the given number of steps, and the expected values hold after the
    // last step. The head carries on from row to row: 2 gives 20, 3 without interpolation holds
    // the first key's 0, 4 gives 40, and 5 with the last key at 20 gives 100 x 5 / 20 = 25. Twenty
    // more steps reach 25, past the last key, where x is held at 100. All rows together take 29
    // steps, short of the length of 40, so the end of the sequence plays no part.
    const struct {
        const char* what;
        std::function<void()> edit;
        int32_t steps;
        float x, rotation;
    } rows[] = {
        {"plays", [] {}, 2, 20, 0},
        {"interpolation off", [&] { Set(position, "interpolation", A(0)); }, 1, 0, 0},
        {"interpolation on", [&] { Set(position, "interpolation", A(1)); }, 1, 40, 0},
        {"last key moved", [&] { Set(lastKey, "frame", A(20)); }, 1, 25, 0},
        {"held", [] {}, 20, 100, 0},
        {"held value edited", [&] { Set(lastX, "value", A(300)); }, 1, 300, 0},
        {"node written", [&] { Set(node(), "posx", A(555)); }, 1, 300, 0},
        {"renamed", [&] { Set(position, "name", A("rotation")); }, 1, 300, 300},
        {"disabled", [&] {
             // The name goes back to position first, so that the disabled track is the one that
             // would write x. In the "node written" row an enabled track replaced 555 with 300;
             // here the 7 survives the step because nothing writes over it. Rotation keeps the 300
             // from the row before.
             Set(position, "name", A("position"));
             Set(position, "enabled", A(0));
             Set(node(), "posx", A(7));
         }, 1, 7, 300},
    };
    for (const auto& row : rows) {
        row.edit();
        for (int32_t i = 0; i < row.steps; ++i) SequenceManager::UpdateElement(nullptr, &element, 0);
        // Stops the test before the node is dereferenced below.
        ASSERT_NE(node(), nullptr);
        EXPECT_FLOAT_EQ(node()->m_values.posX, row.x) << row.what;
        EXPECT_FLOAT_EQ(node()->m_values.rotation, row.rotation) << row.what;
    }
    SequenceManager::FreeInstance(instance);
}

}  // namespace
