// The audio built-ins through the built-in table: the registered names and
// counts, every built-in's answer with audio off, the play family's
// arguments, the sound readers' errors, the struct checks and the levels.
#include "runtime/Files/Sound/AudioTestSupport.h"

#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Code/VM_ExecException.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/ScriptObject.h"
#include "Run/Run_Registrars.h"

#include <cstring>
#include <deque>
#include <limits>

using namespace audiotest;

namespace {

// An argument: a number, a bool, a text, undefined or an object.
struct Arg {
    // The type says which of the fields below counts. Number and Bool share the number field, and
    // a default-made Arg is undefined.
    enum { Number, Bool, Text, Undefined, Object } type = Undefined;
    double number = 0;
    const char* text = nullptr;
    CObjectBase* object = nullptr;
    Arg() = default;
    Arg(double d) : type(Number), number(d) {}
    // Needed beside the double overload: a literal 0 converts equally well to double and to a null
    // const char*, so without an exact int match the call would be ambiguous.
    Arg(int i) : type(Number), number(i) {}
    Arg(const char* s) : type(Text), text(s) {}
    // A factory is used because a plain bool would be promoted to int and arrive as a number
    // instead of a bool.
    static Arg B(bool b) {
        Arg a;
        a.type = Bool;
        a.number = b;
        return a;
    }
    // A factory again, so that a null object can be passed. A bare nullptr would pick the text
    // constructor.
    static Arg O(CObjectBase* o) {
        Arg a;
        a.type = Object;
        a.object = o;
        return a;
    }
};
const Arg kUndef;

// Global because the console hook is set to a plain function, which has no place to carry state of
// its own.
std::vector<std::string> g_log;
void CollectLog(const char* text) { g_log.emplace_back(text); }

// SetUp prepares the game but does not start it. Each test that needs it running calls Start
// itself, which leaves room to change the runner options first.
class AudioBuiltins : public AudioGame {
protected:
    // A deque keeps references to its elements valid when more are added at the end, so a result
    // returned by Call stays usable after later calls. A vector could move them.
    std::deque<RValue> results;
    // Objects made by Struct. The fixture owns them and frees them in TearDown.
    std::vector<CObjectBase*> structs;

    // Sound 0 goes to audio group 0 and sound 1 to group 1. Group 2 gets none, so the tests have
    // an empty group to ask about.
    void SetUp() override {
        AudioGame::SetUp();
        Audio_InitFunctions();
        Pack::Game game;
        game.sounds.push_back(WavSound("snd_level", 0, Tone(0, 0.5, 1.0)));
        game.sounds.push_back(WavSound("snd_music", 1, Tone(0, 0.5, 0.2)));
        game.audioGroups = {{"audiogroup_default"}, {"music"}, {"empty"}};
        m_game = game;
    }
    // Results are freed before the structs, and both before the base class shuts down. The hook is
    // cleared here too, in case a test ended before doing so itself.
    void TearDown() override {
        for (RValue& r : results) RValue_Free(&r);
        for (CObjectBase* s : structs) GC_FreeObject(s, 0);
        ConsoleOutputHook = nullptr;
        AudioGame::TearDown();
    }

    Pack::Game m_game;

    // Finds the row by name, turns the arguments into cells and calls through the table as a
    // script would. An unknown name records a failure, skips the call and returns undefined, so
    // the test can go on.
    RValue& Call(const char* name, const std::vector<Arg>& args) {
        int row = -1;
        for (int i = 0; i < g_BuiltinFunctionCount; ++i)
            if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) row = i;
        EXPECT_GE(row, 0) << name;
        // Sized once up front, so the cells stay in one block, which is what the built-in receives
        // as its argument array.
        std::vector<RValue> cells(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            RValue& c = cells[i];
            c.flags = 0;
            switch (args[i].type) {
            case Arg::Number: c.val = args[i].number, c.kind = KIND_NUMBER; break;
            case Arg::Bool: c.val = args[i].number, c.kind = KIND_BOOL; break;
            case Arg::Text: RValue_InitString(&c, args[i].text); break;
            case Arg::Undefined: RValue_SetUndefined(&c); break;
            case Arg::Object: c.pObj = args[i].object, c.kind = KIND_OBJECT; break;
            }
        }
        // The destructor frees the text cells even when the built-in throws, which the error tests
        // rely on. It is declared after cells and so runs before they go. Object cells are left
        // alone because structs owns those objects.
        struct Release {
            std::vector<RValue>& cells;
            ~Release() {
                for (RValue& c : cells)
                    if (KindOf(c) == KIND_STRING) RValue_Free(&c);
            }
        } release{cells};
        // Stored before the call, so TearDown frees the result even if the built-in throws after
        // writing to it.
        results.emplace_back();
        RValue& result = results.back();
        RValue_SetUndefined(&result);
        if (row >= 0) CallBuiltinRow(row, result, nullptr, nullptr, static_cast<int>(cells.size()), cells.data());
        return result;
    }
    std::string Show(const char* name, const std::vector<Arg>& args) { return ShowValue(Call(name, args)); }
    // An empty string means nothing was raised. Tests use that both to demand success and, with
    // EXPECT_NE, to demand some error without fixing its text.
    std::string ErrorOf(const char* name, const std::vector<Arg>& args) {
        try {
            Call(name, args);
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }
    // The text carries the kind as well as the value: a double zero shows as "0" but a 32-bit
    // integer zero as "i32 0". A built-in that changes its result kind therefore fails the
    // comparison.
    static std::string ShowValue(const RValue& v) {
        char text[64];
        switch (KindOf(v)) {
        // %g prints six significant digits and writes negative infinity as "-inf", which the level
        // tests expect.
        case KIND_NUMBER: std::snprintf(text, sizeof text, "%g", v.val); return text;
        case KIND_BOOL: return v.val != 0 ? "true" : "false";
        case KIND_INT32: return "i32 " + std::to_string(v.v32);
        case KIND_STRING: return std::string("'") + v.pRefString->m_text + "'";
        case KIND_UNDEFINED: return "undefined";
        case KIND_OBJECT: return v.pObj ? "object" : "null object";
        // The high half holds the reference type and the low half the id. Both are shown as
        // signed, so an id of all ones reads as -1.
        case KIND_REF: return "ref " + std::to_string(static_cast<int32_t>(v.v64 >> 32)) + " " +
                              std::to_string(static_cast<int32_t>(v.v64 & 0xFFFFFFFF));
        // Elements are shown by the same function, so nested arrays work and an array of one
        // integer 1 reads "[i32 1]". An empty array gives "[]".
        case KIND_ARRAY: {
            std::string s = "[";
            for (int32_t i = 0; i < v.pArray->m_length; ++i) s += (i ? "," : "") + ShowValue(v.pArray->m_pArray[i]);
            return s + "]";
        }
        default: return "kind " + std::to_string(KindOf(v));
        }
    }
    // Builds a script struct by hand. It is marked alive and given the default property lookup
    // before the members are set, and each member is stored as a real number.
    CObjectBase* Struct(const std::vector<std::pair<const char*, double>>& members) {
        CObjectBase* object = CObjectBase::Alloc(0, KIND_UNSET, OBJECT_KIND_STRUCT, false);
        structs.push_back(object);
        object->m_flags |= OBJECT_FLAG_ALIVE;
        object->m_getOwnProperty = &JS_DefaultGetOwnProperty;
        for (const auto& [name, value] : members) object->SetVarReal(name, value, 0);
        return object;
    }
};

TEST_F(AudioBuiltins, TheRegistrarAddsTheAreasNamesWithTheirCounts) {
    // Counts the names starting with audio_ plus the two level converters, which lack the prefix.
    // Adding or removing a built-in of this area means changing the total below.
    int audio = 0;
    for (int i = 0; i < g_BuiltinFunctionCount; ++i) {
        const char* name = g_BuiltinFunctions[i].m_name;
        if (std::strncmp(name, "audio_", 6) == 0 || !std::strcmp(name, "lin_to_db") || !std::strcmp(name, "db_to_lin"))
            ++audio;
    }
    EXPECT_EQ(audio, 115);
    // A count of -1 goes with built-ins that check the number themselves: audio_play_sound,
    // audio_play_sound_at and audio_effect_create raise their own "requires at least" errors in a
    // later test.
    const struct {
        const char* name;
        int args;
    } rows[] = {{"audio_play_sound", -1}, {"audio_play_sound_at", -1}, {"audio_play_sound_ext", 1},
                {"audio_listener_set_orientation", 7}, {"audio_emitter_bus", 2}, {"audio_effect_create", -1},
                {"audio_play_music", 2}, {"audio_play_in_sync_group", 4}, {"audio_create_buffer_sound", 6}};
    for (const auto& r : rows) {
        // Without this flag a name missing from the table would pass unnoticed, since the count
        // comparison inside the loop would simply not run.
        bool found = false;
        for (int i = 0; i < g_BuiltinFunctionCount; ++i)
            if (!std::strcmp(g_BuiltinFunctions[i].m_name, r.name)) {
                found = true;
                EXPECT_EQ(g_BuiltinFunctions[i].m_argCount, r.args) << r.name;
            }
        EXPECT_TRUE(found) << r.name;
    }
}

TEST_F(AudioBuiltins, WithAudioOffEveryBuiltInAnswersItsNeutralValue) {
    // Must be set before Start, which is where the audio engine would otherwise come up and read
    // the sounds.
    g_RunnerOptions.noAudio = true;
    ASSERT_TRUE(Start(m_game)) << Error();
    EXPECT_FALSE(qbal::Audio().running);
    EXPECT_TRUE(qbal::Audio().sounds[0].empty());  // the chunks were not read
    const Arg f = Arg::B(false);
    // Neutral values differ in kind as well as number: some built-ins answer a double -1, some an
    // integer -1 and some a reference with id -1. Pitch getters answer 1 and gain getters 0.
    const struct {
        const char* name;
        std::vector<Arg> args;
        const char* shown;
    } cases[] = {
        {"audio_listener_position", {1, 2, 3}, "undefined"},
        {"audio_listener_get_data", {0}, "i32 -1"},
        {"audio_get_listener_count", {}, "0"},
        {"audio_get_listener_info", {0}, "-1"},
        {"audio_get_listener_mask", {}, "i32 0"},
        {"audio_get_master_gain", {0}, "0"},
        {"audio_falloff_set_model", {2}, "undefined"},
        {"audio_emitter_create", {}, "i32 -1"},
        {"audio_emitter_free", {0}, "undefined"},
        {"audio_emitter_exists", {0}, "false"},
        {"audio_emitter_position", {0, 1, 2, 3}, "undefined"},
        {"audio_emitter_get_x", {0}, "0"},
        {"audio_emitter_get_vz", {0}, "0"},
        {"audio_emitter_get_gain", {0}, "0"},
        {"audio_emitter_get_pitch", {0}, "1"},
        {"audio_emitter_get_listener_mask", {0}, "i32 1"},
        {"audio_emitter_get_bus", {0}, "null object"},
        // audio_bus_main reads as a null struct: no bus, no error.
        {"audio_emitter_bus", {0, Arg::O(nullptr)}, "undefined"},
        {"audio_bus_get_emitters", {Arg::O(nullptr)}, "[]"},
        {"audio_bus_clear_emitters", {Arg::O(nullptr)}, "undefined"},
        {"audio_play_sound", {0, 0, f}, "-1"},
        {"audio_play_sound_on", {0, 0, f, 0}, "-1"},
        {"audio_play_sound_at", {0, 0, 0, 0, 0, 0, 1, f, 0}, "-1"},
        {"audio_stop_sound", {0}, "undefined"},
        {"audio_stop_all", {}, "undefined"},
        {"audio_is_playing", {0}, "0"},
        {"audio_is_paused", {0}, "0"},
        {"audio_exists", {0}, "0"},
        {"audio_sound_is_playable", {0}, "0"},
        {"audio_get_type", {0}, "-1"},
        {"audio_get_name", {0}, "'<undefined>'"},
        {"audio_sound_length", {0}, "-1"},
        {"audio_sound_get_gain", {0}, "0"},
        {"audio_sound_get_pitch", {0}, "1"},
        {"audio_sound_get_track_position", {0}, "0"},
        {"audio_sound_get_loop", {0}, "false"},
        {"audio_sound_get_loop_start", {0}, "0"},
        {"audio_sound_get_loop_end", {0}, "0"},
        {"audio_sound_get_listener_mask", {0}, "i32 0"},
        {"audio_system", {}, "i32 1"},
        {"audio_system_is_available", {}, "false"},
        {"audio_system_is_initialised", {}, "true"},
        {"audio_music_is_playing", {}, "false"},
        {"audio_group_load", {1}, "false"},
        {"audio_group_unload", {1}, "false"},
        {"audio_group_is_loaded", {0}, "false"},
        {"audio_group_load_progress", {0}, "0"},
        {"audio_group_name", {0}, "'<undefined>'"},
        {"audio_group_get_gain", {0}, "0"},
        {"audio_group_get_assets", {0}, "[]"},
        {"audio_sound_get_audio_group", {0}, "i32 -1"},
        {"audio_create_buffer_sound", {0, 1, 44100, 0, 100, 1}, "ref 16777218 -1"},
        {"audio_free_buffer_sound", {100000}, "false"},
        {"audio_create_play_queue", {1, 44100, 1}, "i32 -1"},
        {"audio_free_play_queue", {200000}, "false"},
        {"audio_queue_sound", {200000, 0, 0, 10}, "i32 -1"},
        {"audio_start_recording", {0}, "i32 -1"},
        {"audio_stop_recording", {0}, "i32 -1"},
        {"audio_get_recorder_count", {}, "i32 0"},
        {"audio_get_recorder_info", {0}, "ref 33554434 -1"},
        {"audio_create_sync_group", {1}, "i32 -1"},
        {"audio_play_in_sync_group", {0, 0, 0, 0}, "i32 -1"},
        {"audio_sync_group_get_track_pos", {0}, "0"},
        {"audio_sync_group_is_playing", {0}, "false"},
        {"audio_sync_group_is_paused", {0}, "false"},
        {"audio_sync_group_debug", {0}, "0"},
        {"audio_create_stream", {"music.ogg"}, "ref 16777218 -1"},
        {"audio_destroy_stream", {300000}, "-1"},
        {"audio_bus_create", {}, "null object"},
        {"audio_effect_create", {0}, "null object"},
        {"lin_to_db", {0.5}, "-inf"},
        {"db_to_lin", {0}, "0"},
    };
    // Two passes over the same cases. The first reports a raised error under the built-in's name;
    // without it the exception would leave the second loop and end the test. Each built-in is thus
    // called twice and must answer the same again.
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.name, c.args), "") << c.name;
    for (const auto& c : cases) EXPECT_EQ(Show(c.name, c.args), c.shown) << c.name;
    // A value that is no struct at all is still refused.
    EXPECT_EQ(ErrorOf("audio_emitter_bus", {0, 5}),
              "audio_emitter_bus argument 2 incorrect type (number) expecting a AudioBus");
    // None of the calls above may have started the engine or left a voice or an emitter behind.
    EXPECT_FALSE(qbal::Audio().running);
    EXPECT_TRUE(qbal::Audio().voices.empty());
    EXPECT_TRUE(qbal::Audio().emitters.empty());
}

TEST_F(AudioBuiltins, ThePlayFamilyReadsItsArguments) {
    ASSERT_TRUE(Start(m_game)) << Error();
    const Arg f = Arg::B(false);
    // The play built-ins return the voice id as a double, so it is read from val and narrowed
    // before the lookup. The asserts after each use stop the test before a null voice is read.
    auto voice = [](const RValue& id) { return qbal::Audio_FindVoice(static_cast<int32_t>(id.val)); };
    // Undefined optional arguments keep their defaults.
    qbal::AudioVoice* v = voice(Call("audio_play_sound", {0, 10, f, kUndef, kUndef, 1.5}));
    // The arguments are sound, priority, loop, gain, offset and pitch. Priority 10 and pitch 1.5
    // come through, while the undefined gain becomes 1.
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->gain.Get(), 1.0f);
    EXPECT_FLOAT_EQ(v->pitch, 1.5f);
    EXPECT_FLOAT_EQ(v->priority, 10.0f);
    // Eight arguments: the optional ones are all ignored.
    v = voice(Call("audio_play_sound", {0, 0, f, 0.25, 0.1, 2.0, 4, 9}));
    ASSERT_NE(v, nullptr);
    // Gain 0.25 and pitch 2.0 were passed, yet both read 1 because of the extra arguments.
    EXPECT_FLOAT_EQ(v->gain.Get(), 1.0f);
    EXPECT_FLOAT_EQ(v->pitch, 1.0f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A negative gain and a NaN both end as exactly 0. NaN needs its own case because comparisons
    // with it are false, so a plain range test can miss it.
    for (double gain : {-2.0, nan}) {
        v = voice(Call("audio_play_sound", {0, 0, f, gain}));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->gain.Get(), 0.0f) << gain;
    }
    // On an emitter: its listener mask unless the eighth argument gives one.
    const int32_t emitter = Call("audio_emitter_create", {}).v32;
    // Two distinct bits, 4 on the emitter and 8 in the call, show which source the voice's mask
    // came from.
    Call("audio_emitter_set_listener_mask", {emitter, 4});
    v = voice(Call("audio_play_sound_on", {emitter, 0, f, 0}));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->listenerMask, 4u);
    // The three undefined values only fill the places of gain, offset and pitch, so that the mask
    // lands in the eighth.
    v = voice(Call("audio_play_sound_on", {emitter, 0, f, 0, kUndef, kUndef, kUndef, 8}));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->listenerMask, 8u);
    // Position and falloff values come before the loop flag here, so the eighth argument makes the
    // voice loop and the tenth is its gain.
    v = voice(Call("audio_play_sound_at", {0, 10, 20, 30, 100, 1000, 1, Arg::B(true), 3, 0.5}));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsLooping());
    EXPECT_FLOAT_EQ(v->gain.Get(), 0.5f);
    // A struct of play parameters.
    v = voice(Call("audio_play_sound_ext", {Arg::O(Struct({{"sound", 0}, {"gain", 0.75}, {"pitch", 2}, {"emitter", emitter}}))}));
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->gain.Get(), 0.75f);
    EXPECT_FLOAT_EQ(v->pitch, 2.0f);
    // The voice is tied to the emitter named in the struct and takes over its mask of 4, set
    // earlier in this test.
    EXPECT_EQ(v->emitter, qbal::Audio_FindEmitter(emitter));
    EXPECT_EQ(v->listenerMask, 4u);
}

TEST_F(AudioBuiltins, SoundReadersAndStructChecksRaiseTheirErrors) {
    ASSERT_TRUE(Start(m_game)) << Error();
    const Arg f = Arg::B(false);
    // Asking whether undefined exists is a plain no, whereas playing undefined raises an error.
    EXPECT_EQ(Show("audio_exists", {kUndef}), "0");
    EXPECT_EQ(Show("audio_exists", {0}), "1");
    EXPECT_NE(ErrorOf("audio_play_sound", {kUndef, 0, f}), "");
    EXPECT_EQ(ErrorOf("audio_play_sound", {77, 0, f}), "audio_play_sound argument 1 invalid reference to (sound) - requested 77");
    EXPECT_EQ(ErrorOf("audio_play_sound_at", {77, 0, 0, 0, 0, 0, 1, f, 0}),
              "audio_play_sound_at argument 1 invalid reference to (sound) - requested 77");
    // The capture keeps the console output of this call out of the test log. The text is dropped
    // unchecked; what counts is that the play answers -1 instead of raising. No emitter has been
    // made yet in this test either.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Show("audio_play_sound_on", {0, 77, f, 0}), "-1");  // not validated
    testing::internal::GetCapturedStdout();
    // Each call is short of its minimum, and the message must give the built-in's own name and
    // count.
    EXPECT_EQ(ErrorOf("audio_play_sound", {0, 0}), "audio_play_sound requires at least 3 arguments");
    EXPECT_EQ(ErrorOf("audio_play_sound_on", {0, 0, f}), "audio_play_sound_on requires at least 4 arguments");
    EXPECT_EQ(ErrorOf("audio_play_sound_at", {0, 0, f}), "audio_play_sound_at requires at least 9 arguments");
    EXPECT_EQ(ErrorOf("audio_play_sound_ext", {5}), "Error: audio_play_sound_ext -> argument must be a struct");
    // A struct naming an emitter that does not exist fails the play, as audio_play_sound_on does.
    testing::internal::CaptureStdout();
    // Emitter 9 was not created. The exact output below fixes the order and number of messages:
    // the warning twice, then the error.
    EXPECT_EQ(Show("audio_play_sound_ext", {Arg::O(Struct({{"sound", 0}, {"emitter", 9}}))}), "-1");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Invalid audio emitter index (9)\nWarning: Invalid audio emitter index (9)\n"
              "Error: No emitter found for index 9\n");
    // Buses and effect parameters must be structs of their kind: a number never is.
    const int32_t emitter = Call("audio_emitter_create", {}).v32;
    EXPECT_EQ(ErrorOf("audio_emitter_bus", {emitter, 5}),
              "audio_emitter_bus argument 2 incorrect type (number) expecting a AudioBus");
    EXPECT_EQ(ErrorOf("audio_bus_get_emitters", {"bus"}),
              "audio_bus_get_emitters argument 1 incorrect type (string) expecting a AudioBus");
    // An empty struct has the right kind of value but is no bus, so it is refused as well. Just
    // the fact of an error is checked, not its wording.
    EXPECT_NE(ErrorOf("audio_bus_clear_emitters", {Arg::O(Struct({}))}), "");
    EXPECT_EQ(ErrorOf("audio_effect_create", {0, 5}),
              "audio_effect_create argument 2 incorrect type (number) expecting a Struct");
    // An undefined second argument counts as left out, while the number 5 in the same place is
    // refused.
    EXPECT_EQ(ErrorOf("audio_effect_create", {0, kUndef}), "");
    EXPECT_EQ(ErrorOf("audio_effect_create", {}), "audio_effect_create requires at least 1 argument");
    // rfind with position 0 matches only at the start, so this is a prefix test that lets the
    // message carry further text.
    EXPECT_EQ(ErrorOf("audio_emitter_get_gain", {9}).rfind("Audio emitter with index 9 does not exist!", 0), 0u);
}

TEST_F(AudioBuiltins, LevelsGroupsListenersAndTheDeprecatedMusic) {
    ASSERT_TRUE(Start(m_game)) << Error();
    // The conversion is 20 * log10(x) and its inverse: 0.5 gives about -6.0206 dB, and -20 dB
    // gives 10^(-1) = 0.1. The comparison allows 1e-4 for the rounded figures.
    const struct {
        const char* name;
        double x, expected;
    } levels[] = {{"lin_to_db", 1, 0}, {"lin_to_db", 0.5, -6.0206}, {"db_to_lin", 0, 1},
                  {"db_to_lin", -20, 0.1}, {"db_to_lin", -6.0206, 0.5}};
    for (const auto& l : levels) EXPECT_NEAR(Call(l.name, {l.x}).val, l.expected, 1e-4) << l.name << " " << l.x;
    // The ends of the logarithm are passed on as they are: zero gives negative infinity and a
    // negative level NaN. NaN is unequal even to itself, so it needs isnan.
    EXPECT_EQ(Show("lin_to_db", {0}), "-inf");
    EXPECT_TRUE(std::isnan(Call("lin_to_db", {-1}).val));
    // Group 2 was given no sounds in SetUp, and group 1 holds sound 1 alone.
    EXPECT_EQ(Show("audio_group_get_assets", {2}), "[]");
    EXPECT_EQ(Show("audio_group_get_assets", {1}), "[i32 1]");
    EXPECT_EQ(Show("audio_group_name", {1}), "'music'");
    EXPECT_EQ(Show("audio_sound_get_audio_group", {1}), "i32 1");
    EXPECT_EQ(Show("audio_group_load", {0}), "false");
    EXPECT_EQ(Show("audio_get_listener_count", {}), "1");
    EXPECT_EQ(Show("audio_system_is_available", {}), "true");
    EXPECT_EQ(Show("audio_get_name", {0}), "'snd_level'");
    // The gain is read back straight away on the next line, so a fade that was still under way
    // would show a value other than 0.5.
    Call("audio_group_set_gain", {1, 0.5, -10});  // a negative time fades at once
    EXPECT_EQ(Show("audio_group_get_gain", {1}), "0.5");
    // Turning debugging on must leave exactly the bits 0x40000000 and 0x10 set. The sync group
    // call with -1 then has to bring the whole word back to 0.
    Call("audio_debug", {Arg::B(true)});
    EXPECT_EQ(g_RuntimeDebugFlags, 0x40000010u);
    Call("audio_sync_group_debug", {-1});
    EXPECT_EQ(g_RuntimeDebugFlags, 0u);
    // The log is emptied and the hook set just before the calls, so the exact comparison below
    // sees one line from each deprecated built-in and nothing earlier.
    g_log.clear();
    ConsoleOutputHook = &CollectLog;
    EXPECT_EQ(Show("audio_music_is_playing", {}), "false");
    Call("audio_play_music", {0, Arg::B(true)});
    // Unhooked before the check so that nothing printed afterwards reaches g_log.
    ConsoleOutputHook = nullptr;
    EXPECT_EQ(g_log, (std::vector<std::string>{"audio_music_is_playing :: deprecated function\n",
                                               "audio_play_music :: deprecated function\n"}));
}

}  // namespace
