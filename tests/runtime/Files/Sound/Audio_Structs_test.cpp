// Script-visible audio buses and effects over a running mixer (file device):
// defaults, the clamps of both struct kinds as tables, the effects property's
// errors, the equaliser's bands, one mixer instance per placement, and the
// collector freeing buses and effects together with their mixer side.
#include "runtime/Files/Instance/Instance_GC_testing.h"
#include "runtime/qbal/QbalTestSupport.h"

#include "Code/Code_MainConvert.h"
#include "Code/VM_ExecException.h"
#include "Runner/Runner_Form.h"
#include "Run/Run_StartUp.h"
#include "Sound/Audio_Interface.h"
#include "Sound/Audio_InterfaceInternal.h"
#include "Sound/Audio_Structs.h"
#include "Variable/Variable_BuiltIn.h"
#include "qbal/qbal_Effects.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

using namespace gctest;

namespace {

// Drives the audio structs the way a script does, by storing and reading named properties, then
// compares what the struct stored with what the mixer holds under the same id. The fixture
// restarts audio on a file device in a temporary directory for each test, so ids and counts are
// taken fresh inside the test. Mixer totals are checked as differences from a count read at the
// start. The helpers build number, undefined and plain struct values, and turn a raised script
// error into its message.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The largest finite double. Tables expect it where infinity is written to a parameter with no
// tighter upper limit, such as the bus gain or the compressor ratio.
constexpr double kLargest = 1.7976931348623157e308;

RValue Real(double v) {
    RValue r;
    r.val = v;
    r.flags = 0;
    r.kind = KIND_NUMBER;
    return r;
}
RValue Undefined() {
    RValue r;
    RValue_SetUndefined(&r);
    return r;
}

// The mixer's effect behind an instance id, as its class.
template <class T>
T* MixerEffect(int32_t id) {
    // Null both when the id finds no effect and when the effect is of another class, so a null
    // result can also stand for a deleted instance. The raw pointer keeps nothing alive; use it at
    // once.
    return dynamic_cast<T*>(qbal::BusManager()->FindEffect(id).get());
}
size_t MixerEffectCount() { return qbal::BusManager()->EffectCount(); }

// A collector session with audio started on the file device.
class AudioStructs : public GCSession {
protected:
    testsupport::TempDir dir{"zk_audio_structs"};

    // The base session comes first because the structs live in its collected heap. The clock is
    // set to a known time before audio starts.
    void SetUp() override {
        GCSession::SetUp();
        qbaltest::ClockMicros().store(1000000);
        Timing_SetClock(&qbaltest::TestClock);
        g_RunnerOptions.noAudio = false;
        // Quitting first gives StartAudio a stopped interface whatever the base set-up left
        // running.
        Audio_Quit();
        StartAudio("");
    }
    // Undoes SetUp in reverse: audio stops while the test clock and the collector session still
    // exist, and the device variable is removed so that it does not reach later tests in the same
    // process.
    void TearDown() override {
        Audio_Quit();
        unsetenv("ZENTRIK_AUDIO_DEVICE");
        Timing_SetClock(nullptr);
        GCSession::TearDown();
    }
    // Starts audio on a file device; the suffix may name a rate (",22050").
    void StartAudio(const std::string& suffix) {
        // The last argument of 1 overwrites an earlier value, which lets one test restart audio at
        // another rate. The variable has to be set before the interface starts.
        setenv("ZENTRIK_AUDIO_DEVICE", ("file:" + (dir / "out.wav").string() + suffix).c_str(), 1);
        Audio_InitInterface();
    }

    AudioBus* NewBus() { return static_cast<AudioBus*>(Audio_CreateBus()); }
    // A null initial struct and an empty one are different inputs: the equaliser uses its preset
    // gains for null, but unit gains for an empty struct.
    AudioEffectStruct* NewEffect(int32_t type, CObjectBase* initial = nullptr) {
        return static_cast<AudioEffectStruct*>(Audio_CreateEffect(type, initial));
    }
    // A plain struct with real members.
    CObjectBase* Values(std::initializer_list<std::pair<const char*, double>> members) {
        CObjectBase* object = NewStruct();
        InitPlainStructObject(object);
        // Members are stored as reals. A name left out here stays at the effect's default when the
        // struct is used as initial values.
        for (const auto& [name, value] : members) object->SetVarReal(name, value, 0);
        return object;
    }
    static void InitPlainStructObject(CObjectBase* object) {
        RValue value = ObjectValue(object);
        InitPlainStruct(&value);
    }

    // object.name (or object.name[index]) as a script reads and writes it.
    static RValue Get(CObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
        // Starts undefined, so a read that stores nothing comes back as undefined. The caller
        // frees the result when it holds an array or another counted value.
        RValue out = Undefined();
        Variable_GetValueDirect(object, Slot(name), index, &out, false, false);
        return out;
    }
    static double GetReal(CObjectBase* object, const char* name) {
        RValue v = Get(object, name);
        // The conversion has to come before the free, which may release what the value refers to.
        const double d = RValue_ToReal(&v);
        RValue_Free(&v);
        return d;
    }
    // Works on its own copy of the value record. A caller that made a string still frees it
    // afterwards.
    static void Set(CObjectBase* object, const char* name, RValue value, int32_t index = ARRAY_INDEX_WHOLE) {
        Variable_SetValueDirect(object, Slot(name), index, &value);
    }
    // The error message a store raises ("" when none).
    static std::string SetError(CObjectBase* object, const char* name, RValue value,
                                int32_t index = ARRAY_INDEX_WHOLE) {
        // Only the script exception is turned into text; any other exception leaves the helper and
        // fails the test.
        try {
            Set(object, name, value, index);
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }
    // The value is freed on the path where the read succeeds, since a read without an error may
    // return something counted.
    static std::string GetError(CObjectBase* object, const char* name, int32_t index) {
        try {
            RValue v = Get(object, name, index);
            RValue_Free(&v);
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }
};

// ---------------------------------------------------------------- buses
TEST_F(AudioStructs, ANewBusReadsItsDefaultsAndBusesAreFoundByTheirMixerId) {
    AudioBus* main = Audio_GetMainBus();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_objectKind, OBJECT_KIND_AUDIO_BUS);
    EXPECT_EQ(main->GetMixerId(), qbal::BusManager()->GetMainBus()->GetId());
    EXPECT_EQ(Audio_FindBus(main->GetMixerId()), main);

    AudioBus* bus = NewBus();
    ASSERT_NE(bus, nullptr);
    EXPECT_STREQ(bus->m_class, "AudioBus");
    EXPECT_NE(qbal::BusManager()->FindBus(bus->GetMixerId()), nullptr);
    EXPECT_EQ(Audio_FindBus(bus->GetMixerId()), bus);
    EXPECT_EQ(Audio_BusIdOf(bus), bus->GetMixerId());
    // A struct that is no bus gives -1 instead of an error.
    EXPECT_EQ(Audio_BusIdOf(Values({})), -1);
    EXPECT_EQ(Audio_FindBus(bus->GetMixerId() + 1000), nullptr);

    RValue gain = Get(bus, "gain"), bypass = Get(bus, "bypass"), effects = Get(bus, "effects");
    EXPECT_EQ(KindOf(gain), KIND_NUMBER);
    EXPECT_EQ(gain.val, 1.0);
    EXPECT_EQ(KindOf(bypass), KIND_BOOL);
    EXPECT_EQ(bypass.val, 0.0);
    ASSERT_EQ(KindOf(effects), KIND_ARRAY);
    ASSERT_EQ(RValueArray_Length(effects.pArray), 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(KindOf(*RValueArray_ElementAt(effects.pArray, i)), KIND_UNDEFINED);
    RValue_Free(&effects);
    // Fixes the parameter order used by the tests below: index 0 is bypass and index 1 is gain.
    EXPECT_EQ(bus->GetParams(), (std::vector<double>{0.0, 1.0}));
}

TEST_F(AudioStructs, BusGainAndBypassAreClampedAndReachTheMixer) {
    AudioBus* bus = NewBus();
    const struct {
        const char* property;
        double written;
        double stored;  // in the struct's parameters
        double mixer;   // read back from the mixer
    } cases[] = {
        {"gain", -1, 0, 0},
        {"gain", kNaN, 0, 0},
        {"gain", 0.3, 0.3, static_cast<float>(0.3)},  // the mixer keeps single precision
        {"gain", kInf, kLargest, kLargest},
        {"bypass", 0.7, 1, 1},  // values above 0.5 are true
        {"bypass", 0.3, 0, 0},
    };
    for (const auto& c : cases) {
        Set(bus, c.property, Real(c.written));
        const int32_t index = std::string(c.property) == "gain" ? 1 : 0;
        EXPECT_EQ(bus->GetParams()[static_cast<size_t>(index)], c.stored) << c.property << " " << c.written;
        // No row expects -1, so a call that reports success without writing the value is still
        // noticed.
        double mixer = -1;
        ASSERT_EQ(qbal::QBAL_BusGetParam(bus->GetMixerId(), index, &mixer), 0);
        EXPECT_EQ(mixer, c.mixer) << c.property << " " << c.written;
        // The script reads the mixer's value, not the struct's: after writing 0.3 the parameters
        // hold the double 0.3, while the property gives the nearest single precision number.
        EXPECT_EQ(GetReal(bus, c.property), c.mixer) << c.property;
    }
    // Parameter 0 is rounded down when set directly.
    bus->SetParam(0, 0.7);
    // The property turns 0.7 into true before storing it, but SetParam skips that step, so the
    // same 0.7 becomes 0 here.
    EXPECT_EQ(bus->GetParams()[0], 0.0);
    // Rounding leaves 7 as it is; the upper limit then brings it to 1.
    bus->SetParam(0, 7);
    EXPECT_EQ(bus->GetParams()[0], 1.0);
}

TEST_F(AudioStructs, TheEffectsPropertyRaisesItsErrorsAndLeavesTheBusUnchanged) {
    AudioBus* bus = NewBus();
    AudioEffectStruct* gain = NewEffect(AUDIO_EFFECT_GAIN);
    AudioBus* other = NewBus();
    const std::string kElements = "Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.";
    // The rows also fix the order of the checks. Index 8 with a number reports the index, so the
    // upper bound is tested before the type. Index -1 with a number reports the type, so a
    // negative index is dropped only after the value has been accepted.
    const struct {
        int32_t index;
        RValue value;
        std::string error;
    } cases[] = {
        {ARRAY_INDEX_WHOLE, Undefined(), "Cannot overwrite Struct.AudioBus.effects - access elements by index."},
        {8, ObjectValue(gain), "Invalid index 8 for array of size 8."},
        {8, Real(1), "Invalid index 8 for array of size 8."},
        {0, Real(1), kElements},
        {0, ObjectValue(Values({{"gain", 1}})), kElements},
        {0, ObjectValue(other), kElements},
        {-1, Real(1), kElements},
        {-1, ObjectValue(gain), ""},  // a negative index changes nothing
    };
    // All rows share one bus, and its eight slots are looked at after each store, so a store that
    // fails halfway shows up at its own row.
    for (const auto& c : cases) {
        EXPECT_EQ(SetError(bus, "effects", c.value, c.index), c.error) << c.index;
        for (int32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(bus->GetEffect(slot), nullptr);
    }
    // Neither the refused stores nor the ignored one at -1 may have made a mixer instance.
    EXPECT_TRUE(gain->GetInstances().empty());
    EXPECT_EQ(GetError(bus, "effects", 8), "Invalid index 8 for array of size 8.");
    RValue negative = Get(bus, "effects", -1);
    EXPECT_EQ(KindOf(negative), KIND_UNDEFINED);

    // A copy: changing the array read from the property changes nothing.
    Set(bus, "effects", ObjectValue(gain), 2);
    RValue copy = Get(bus, "effects");
    RValue cleared = Undefined();
    // Clears element 2 in the array that was read. The bus must still hold the effect there,
    // because slots change only through indexed stores.
    RValue_ArraySet(&copy, &cleared, nullptr, 2);
    RValue_Free(&copy);
    EXPECT_EQ(bus->GetEffect(2), gain);
    RValue element = Get(bus, "effects", 2);
    EXPECT_EQ(element.pObj, gain);
    // Slots outside 0..7 do nothing through the interface either.
    bus->SetEffect(9, gain);
    EXPECT_EQ(bus->GetEffect(9), nullptr);
    // The single instance belongs to slot 2; the call for slot 9 made none.
    EXPECT_EQ(gain->GetInstances().size(), 1u);
}

// ---------------------------------------------------------------- effects
TEST_F(AudioStructs, EffectParametersAreRoundedAndClampedAsTheirTablesSay) {
    const struct {
        int32_t type;
        std::initializer_list<std::pair<const char*, double>> initial;
        const char* property;
        double written;  // NaN: not written, the initial value is read
        // This flag alone decides whether the value is stored. Rows with NaN and true do write
        // NaN, and expect the parameter's minimum, for example 2 for the resolution.
        bool write;
        // The value as the script reads it back. Resolution 3.7 is rounded down to 3, 1 is raised
        // to 2, an initial time of 9 is lowered to 5, and a mix of 0.8 returns as its single
        // precision neighbour.
        double stored;
    } cases[] = {
        {AUDIO_EFFECT_GAIN, {}, "gain", 0, false, 0.5},
        {AUDIO_EFFECT_DELAY, {{"time", 9}}, "time", 0, false, 5},
        {AUDIO_EFFECT_DELAY, {}, "feedback", 0, false, 0.5},
        {AUDIO_EFFECT_BITCRUSHER, {}, "resolution", 3.7, true, 3},
        {AUDIO_EFFECT_BITCRUSHER, {}, "resolution", 1, true, 2},
        {AUDIO_EFFECT_BITCRUSHER, {}, "resolution", kNaN, true, 2},
        {AUDIO_EFFECT_BITCRUSHER, {}, "factor", 1000, true, 100},
        {AUDIO_EFFECT_BITCRUSHER, {}, "mix", 0.8, true, 0.800000011920929},
        {AUDIO_EFFECT_BITCRUSHER, {{"mix", 0.3}}, "mix", 0, false, static_cast<float>(0.3)},
        {AUDIO_EFFECT_LPF2, {}, "cutoff", 30000, true, 20000},
        {AUDIO_EFFECT_HPF2, {{"cutoff", 5}}, "cutoff", 0, false, 10},
        {AUDIO_EFFECT_HPF2, {}, "q", 0, true, 1},
        {AUDIO_EFFECT_PEAKEQ, {}, "gain", -1, true, 1e-06},
        {AUDIO_EFFECT_HISHELF, {}, "freq", kNaN, true, 10},
        {AUDIO_EFFECT_LOSHELF, {}, "freq", 0, false, 500},
        {AUDIO_EFFECT_REVERB1, {{"size", 2}}, "size", 0, false, 1},
        {AUDIO_EFFECT_TREMOLO, {}, "shape", 3.9, true, 3},
        {AUDIO_EFFECT_TREMOLO, {}, "rate", 25, true, 20},
        {AUDIO_EFFECT_COMPRESSOR, {}, "attack", 5, true, 0.1},
        {AUDIO_EFFECT_COMPRESSOR, {}, "threshold", 0, true, 0.001},
        {AUDIO_EFFECT_COMPRESSOR, {}, "ratio", kInf, true, kLargest},
    };
    for (const auto& c : cases) {
        // An empty list is passed as null, so those rows test creation without any initial struct.
        AudioEffectStruct* effect = NewEffect(c.type, c.initial.size() ? Values(c.initial) : nullptr);
        ASSERT_NE(effect, nullptr);
        if (c.write) Set(effect, c.property, Real(c.written));
        EXPECT_EQ(GetReal(effect, c.property), c.stored) << c.type << " " << c.property << " " << c.written;
    }
    // Bypass: an initial 0.7 is rounded down, a written 0.7 is true.
    AudioEffectStruct* initial = NewEffect(AUDIO_EFFECT_GAIN, Values({{"bypass", 0.7}}));
    RValue bypass = Get(initial, "bypass");
    EXPECT_EQ(KindOf(bypass), KIND_BOOL);
    EXPECT_EQ(bypass.val, 0.0);
    Set(initial, "bypass", Real(0.7));
    EXPECT_EQ(initial->GetParams()[0], 1.0);
    // The type property, and types outside the table.
    RValue type = Get(NewEffect(AUDIO_EFFECT_COMPRESSOR), "type");
    EXPECT_EQ(KindOf(type), KIND_INT32);
    EXPECT_EQ(type.v32, AUDIO_EFFECT_COMPRESSOR);
    EXPECT_STREQ(NewEffect(AUDIO_EFFECT_TREMOLO)->m_class, "TremoloEffect");
    // 12 and -1 lie just outside the type table on either side; both give null and raise nothing.
    EXPECT_EQ(Audio_CreateEffect(12, nullptr), nullptr);
    EXPECT_EQ(Audio_CreateEffect(-1, nullptr), nullptr);
    // A value that is no number raises the conversion's error; nothing changes.
    AudioEffectStruct* gain = NewEffect(AUDIO_EFFECT_GAIN);
    RValue text;
    RValue_InitString(&text, "loud");
    // Only asks for some message, leaving the wording to the conversion. The default of 0.5 must
    // survive the failed store.
    EXPECT_NE(SetError(gain, "gain", text), "");
    RValue_Free(&text);
    EXPECT_EQ(gain->GetParams()[1], 0.5);
}

TEST_F(AudioStructs, FilterFrequenciesAreLimitedByTheOutputRate) {
    const struct {
        const char* suffix;  // nullptr: no output device
        double stored;
    } cases[] = {{"", 20000}, {",22050", 11025}, {nullptr, 10}};
    // The upper limit is the smaller of 20000 and half the output rate: 22050 / 2 = 11025. With no
    // output running, 30000 ends at the lower limit of 10.
    for (const auto& c : cases) {
        // Stops the previous device so that the next rate takes effect. Effects can still be
        // created after a quit alone, which the row without a device depends on.
        Audio_Quit();
        if (c.suffix) StartAudio(c.suffix);
        for (int32_t type : {AUDIO_EFFECT_HPF2, AUDIO_EFFECT_LPF2}) {
            AudioEffectStruct* filter = NewEffect(type);
            Set(filter, "cutoff", Real(30000));
            EXPECT_EQ(GetReal(filter, "cutoff"), c.stored) << (c.suffix ? c.suffix : "none");
        }
        // Peaks and shelves call the property freq where the cut filters call it cutoff, but the
        // same limit applies.
        for (int32_t type : {AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LOSHELF}) {
            AudioEffectStruct* filter = NewEffect(type);
            Set(filter, "freq", Real(30000));
            EXPECT_EQ(GetReal(filter, "freq"), c.stored);
        }
    }
}

TEST_F(AudioStructs, TheEqualiserMakesItsBandsAsTheirDefaultsOrItsValuesSay) {
    // Reads a band through its property, as a script would. The kind check does not stop the test,
    // so the loop below asserts the pointer itself.
    auto band = [](AudioEffectStruct* eq, const char* name) {
        RValue v = Get(eq, name);
        EXPECT_EQ(KindOf(v), KIND_OBJECT) << name;
        return static_cast<AudioEffectStruct*>(v.pObj);
    };
    AudioEffectStruct* eq = NewEffect(AUDIO_EFFECT_EQ);
    EXPECT_STREQ(eq->m_class, "EQEffect");
    // The gains are decibels turned into factors by 10^(dB / 20): 12 gives about 3.98, -24 about
    // 0.063 and 18 about 7.94.
    const struct {
        const char* name;
        int32_t type;
        const char* frequency;
        double hz;
        double gain;  // 0: a cut filter (its q is 1)
    } bands[] = {
        {"locut", AUDIO_EFFECT_HPF2, "cutoff", 10, 0},
        {"loshelf", AUDIO_EFFECT_LOSHELF, "freq", 200, std::pow(10.0, 12 / 20.0)},
        {"eq1", AUDIO_EFFECT_PEAKEQ, "freq", 500, std::pow(10.0, -24 / 20.0)},
        {"eq2", AUDIO_EFFECT_PEAKEQ, "freq", 1000, 1},
        {"eq3", AUDIO_EFFECT_PEAKEQ, "freq", 2000, 1},
        {"eq4", AUDIO_EFFECT_PEAKEQ, "freq", 3000, 1},
        {"hishelf", AUDIO_EFFECT_HISHELF, "freq", 5000, std::pow(10.0, 18 / 20.0)},
        {"hicut", AUDIO_EFFECT_LPF2, "cutoff", 20000, 0},
    };
    for (const auto& b : bands) {
        AudioEffectStruct* s = band(eq, b.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetType(), b.type) << b.name;
        EXPECT_EQ(GetReal(s, b.frequency), b.hz) << b.name;
        EXPECT_EQ(GetReal(s, "q"), 1.0) << b.name;
        // The cut filters are skipped because they have no gain to compare.
        if (b.gain) { EXPECT_EQ(GetReal(s, "gain"), b.gain) << b.name; }
    }
    // Given values at all: the shelves and peaks keep unit gain unless a band says.
    AudioEffectStruct* empty = NewEffect(AUDIO_EFFECT_EQ, Values({}));
    for (const char* name : {"loshelf", "eq1", "hishelf"}) EXPECT_EQ(GetReal(band(empty, name), "gain"), 1.0) << name;
    CObjectBase* values = Values({{"bypass", 1}});
    // A band's values are a struct nested under the band's name. What it leaves out, here q, takes
    // the band's default, and bands not named at all, such as eq2, keep theirs.
    values->SetVarObject("eq1", Values({{"freq", 700}, {"gain", 0.3}}), 0);
    AudioEffectStruct* given = NewEffect(AUDIO_EFFECT_EQ, values);
    EXPECT_EQ(given->GetParams()[0], 1.0);
    AudioEffectStruct* eq1 = band(given, "eq1");
    EXPECT_EQ(GetReal(eq1, "freq"), 700.0);
    EXPECT_EQ(GetReal(eq1, "gain"), static_cast<float>(0.3));
    EXPECT_EQ(GetReal(eq1, "q"), 1.0);
    EXPECT_EQ(GetReal(band(given, "eq2"), "freq"), 1000.0);
    // The band properties are read-only: a write does not replace the band.
    AudioEffectStruct* locut = band(eq, "locut");
    EXPECT_NE(SetError(eq, "locut", ObjectValue(NewEffect(AUDIO_EFFECT_HPF2))), "");
    EXPECT_EQ(band(eq, "locut"), locut);
}

TEST_F(AudioStructs, EveryPlacementHasItsOwnInstanceAndFollowsTheStruct) {
    const size_t before = MixerEffectCount();
    AudioBus* a = NewBus();
    AudioBus* b = NewBus();
    AudioEffectStruct* gain = NewEffect(AUDIO_EFFECT_GAIN);
    Set(a, "effects", ObjectValue(gain), 0);
    Set(a, "effects", ObjectValue(gain), 1);
    Set(b, "effects", ObjectValue(gain), 0);
    // A copy taken now, in placement order: slot 0 of a, slot 1 of a, slot 0 of b. Later steps
    // compare against it after the struct's own list has changed.
    const std::vector<int32_t> ids = gain->GetInstances();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(MixerEffectCount(), before + 3);
    EXPECT_EQ(qbal::BusManager()->FindBus(a->GetMixerId())->GetEffect(1)->GetId(), ids[1]);
    EXPECT_EQ(qbal::BusManager()->FindBus(b->GetMixerId())->GetEffect(0)->GetId(), ids[2]);

    Set(gain, "gain", Real(0.25));
    for (int32_t id : ids) EXPECT_EQ(MixerEffect<qbal::GainEffect>(id)->GetGain(), 0.25) << id;
    // An instance made later starts from the current values.
    Set(b, "effects", ObjectValue(gain), 3);
    EXPECT_EQ(MixerEffect<qbal::GainEffect>(gain->GetInstances().back())->GetGain(), 0.25);
    // Takes the fourth instance away again, so the list matches the three saved ids for the next
    // step.
    Set(b, "effects", Undefined(), 3);

    // Clearing a slot deletes only its own instance.
    Set(a, "effects", Undefined(), 0);
    EXPECT_EQ(gain->GetInstances(), (std::vector<int32_t>{ids[1], ids[2]}));
    EXPECT_EQ(MixerEffect<qbal::GainEffect>(ids[0]), nullptr);
    EXPECT_EQ(qbal::BusManager()->FindBus(a->GetMixerId())->GetEffect(0), nullptr);
    EXPECT_EQ(MixerEffectCount(), before + 2);
    // Replacing a struct in a slot by another.
    AudioEffectStruct* delay = NewEffect(AUDIO_EFFECT_DELAY);
    // The count stays at two: the gain instance from this slot goes and a delay instance comes.
    // Only the gain in bus b is left.
    Set(a, "effects", ObjectValue(delay), 1);
    EXPECT_EQ(gain->GetInstances(), (std::vector<int32_t>{ids[2]}));
    EXPECT_EQ(delay->GetInstances().size(), 1u);
    EXPECT_EQ(MixerEffectCount(), before + 2);
}

TEST_F(AudioStructs, RemovingAnEqualiserPlacementTakesItsBandInstancesWithIt) {
    const size_t before = MixerEffectCount();
    AudioBus* bus = NewBus();
    auto* eq = static_cast<EQEffectStruct*>(NewEffect(AUDIO_EFFECT_EQ));
    Set(bus, "effects", ObjectValue(eq), 0);
    Set(bus, "effects", ObjectValue(eq), 1);
    // Each placement makes nine mixer effects, the equaliser and its eight bands, so two
    // placements make 18.
    EXPECT_EQ(MixerEffectCount(), before + 18);
    AudioEffectStruct* locut = eq->GetBand(0);
    ASSERT_EQ(locut->GetInstances().size(), 2u);
    // A band's change reaches it inside every placement.
    RValue band = Get(eq, "locut");
    Set(band.pObj, "cutoff", Real(300));
    for (int32_t id : locut->GetInstances()) EXPECT_EQ(MixerEffect<qbal::BiquadEffect>(id)->GetFrequency(), 300.0);

    // The second entry belongs to the placement in slot 1, the one that stays when slot 0 is
    // cleared.
    const int32_t kept = locut->GetInstances()[1];
    Set(bus, "effects", Undefined(), 0);
    EXPECT_EQ(MixerEffectCount(), before + 9);
    for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b) EXPECT_EQ(eq->GetBand(b)->GetInstances().size(), 1u) << b;
    // Shows that the instance removed was the one of the cleared placement, and not simply the
    // last in the list.
    EXPECT_EQ(locut->GetInstances()[0], kept);
    Set(bus, "effects", Undefined(), 1);
    EXPECT_EQ(MixerEffectCount(), before);
}

// ---------------------------------------------------------------- the collector
TEST_F(AudioStructs, TheCollectorFreesBusesAndEffectsWithTheirMixerSide) {
    const size_t effectsBefore = MixerEffectCount();
    const size_t busesBefore = qbal::BusManager()->Buses().size();
    const int32_t structsBefore = Audio_CountBusStructs();

    AudioBus* kept = NewBus();
    // This global member is the only thing that keeps the bus alive; the local pointers in the
    // test do not count as references for the collector.
    SetMember(m_global, "kept", kept);
    AudioEffectStruct* onKept = NewEffect(AUDIO_EFFECT_REVERB1);
    Set(kept, "effects", ObjectValue(onKept), 0);  // alive through the bus alone

    AudioBus* dropped = NewBus();
    // The id and handle are saved before the collection, since the struct itself must not be read
    // once it has been freed.
    const int32_t droppedId = dropped->GetMixerId(), droppedHandle = dropped->m_handle;
    Set(dropped, "effects", ObjectValue(NewEffect(AUDIO_EFFECT_EQ)), 0);
    Set(dropped, "effects", ObjectValue(NewEffect(AUDIO_EFFECT_DELAY)), 1);
    AudioEffectStruct* loose = NewEffect(AUDIO_EFFECT_GAIN);
    Set(kept, "effects", ObjectValue(loose), 1);
    Set(kept, "effects", Undefined(), 1);  // placed once, then taken off: no instance left
    const int32_t emitter = Audio_CreateEmitter();
    // Being assigned to an emitter does not keep a bus struct alive: it is still freed below.
    Audio_SetEmitterBus(emitter, dropped);
    EXPECT_EQ(Audio_GetEmitterBus(emitter), dropped);
    // One reverb, nine for the equaliser with its bands, and one delay. The loose gain adds
    // nothing, as its slot was cleared.
    EXPECT_EQ(MixerEffectCount(), effectsBefore + 1 + 9 + 1);
    EXPECT_EQ(Audio_CountBusStructs(), structsBefore + 2);

    Finish(0);
    EXPECT_FALSE(Alive(dropped, droppedHandle));
    EXPECT_EQ(qbal::BusManager()->FindBus(droppedId), nullptr);
    EXPECT_EQ(qbal::BusManager()->Buses().size(), busesBefore + 1);
    EXPECT_EQ(Audio_CountBusStructs(), structsBefore + 1);
    EXPECT_EQ(Audio_FindBus(droppedId), nullptr);
    EXPECT_EQ(MixerEffectCount(), effectsBefore + 1);  // the kept bus's reverb
    EXPECT_EQ(kept->GetEffect(0), onKept);
    EXPECT_EQ(onKept->GetInstances().size(), 1u);
    // The emitter went back to the main bus with its mixer bus.
    EXPECT_EQ(Audio_GetEmitterBus(emitter), Audio_GetMainBus());

    // With the member gone, the bus and the reverb held only by its slot both become unreachable,
    // so one collection takes them together.
    ClearMember(m_global, "kept");
    Finish(4);  // the survivors were promoted
    EXPECT_EQ(MixerEffectCount(), effectsBefore);
    EXPECT_EQ(qbal::BusManager()->Buses().size(), busesBefore);
    EXPECT_EQ(Audio_CountBusStructs(), structsBefore);
    // The main bus is a root for the run.
    EXPECT_NE(Audio_GetMainBus(), nullptr);
    EXPECT_EQ(Audio_FindBus(qbal::BusManager()->GetMainBus()->GetId()), Audio_GetMainBus());
}

TEST_F(AudioStructs, WithAudioOffNoBusOrEffectExists) {
    // Audio is stopped first so that the interface starts again with the option already set.
    Audio_Quit();
    g_RunnerOptions.noAudio = true;
    Audio_InitInterface();
    EXPECT_EQ(Audio_GetMainBus(), nullptr);
    EXPECT_EQ(Audio_CreateBus(), nullptr);
    EXPECT_EQ(Audio_CreateEffect(AUDIO_EFFECT_GAIN, nullptr), nullptr);
    // A null bus reads as 0 for the gain parameter, not as the default of 1.
    EXPECT_EQ(Audio_GetBusParam(nullptr, 1), 0.0);
    // The option is global. The checks above do not end the test when they fail, so this line is
    // reached even then.
    g_RunnerOptions.noAudio = false;
}

}  // namespace
