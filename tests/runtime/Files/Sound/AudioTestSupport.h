// Test support for the engine's audio: a writer-made game with sounds loaded
// by the runtime's loader, its group files in the bundle, audio started on the
// file device with a clock the test moves, frames of audio updates, the
// posted asynchronous events and their maps, and the render read back.
#pragma once
#include "runtime/qbal/QbalTestSupport.h"

#include "../IO/FileAreaTest.h"
#include "../Runner/Runner_FormTestSupport.h"
#include "Base/Run_Async.h"
#include "Run/Run_StartUp.h"
#include "Sound/Audio_Interface.h"
#include "Support/Support_Data_StructuresMap.h"
#include "qbal/qbal_System.h"

#include <string>
#include <vector>

namespace audiotest {

// The mixer tests' helpers, without the library's namespace (its names match the engine's).
using qbaltest::AdvanceMs;
using qbaltest::ClockMicros;
using qbaltest::Constant;
using qbaltest::Frequency;
using qbaltest::MakeWav;
using qbaltest::ReadFloatWav;
using qbaltest::Render;
using qbaltest::Sine;
using qbaltest::TestClock;

// A WAV image of a sine (or, with hz 0, a constant level) at 48 kHz.
inline std::vector<uint8_t> Tone(double hz, double amplitude, double seconds, int32_t channels = 1) {
    const auto frames = static_cast<int32_t>(seconds * 48000);
    if (hz == 0.0)
        return MakeWav(48000, channels, 16, Constant(static_cast<int32_t>(amplitude * 32767.0), frames, channels));
    return MakeWav(48000, channels, 16, Sine(48000, hz, amplitude, frames, channels));
}

inline Pack::Sound WavSound(const std::string& name, int32_t group, std::vector<uint8_t> data) {
    Pack::Sound sound;
    sound.name = name;
    sound.group = group;
    sound.data = std::move(data);
    return sound;
}

// An event posted and not yet delivered.
struct PostedEvent {
    int32_t subtype;
    int32_t map;
};
inline std::vector<PostedEvent>& Collected() {
    static std::vector<PostedEvent> events;
    return events;
}
inline std::vector<PostedEvent> PendingEvents() {
    Collected().clear();
    Async_ForEachPending([](HTTP_REQ_CONTEXT* record) {
        const auto* event = static_cast<const AsyncEventRecord*>(record->m_pUserData);
        if (event) Collected().push_back({event->m_subtype, event->m_map});
    });
    return Collected();
}
inline std::vector<PostedEvent> PendingEvents(int32_t subtype) {
    std::vector<PostedEvent> out;
    for (const PostedEvent& e : PendingEvents())
        if (e.subtype == subtype) out.push_back(e);
    return out;
}

inline const RValue* MapValue(int32_t map, const char* key) {
    CDS_Map* found = DS_MapGet(map);
    if (!found) return nullptr;
    RValue k;
    RValue_InitString(&k, key);
    CHashEntry* entry = found->Find(&k);
    RValue_Free(&k);
    return entry ? &entry->m_value : nullptr;
}
inline double MapNumber(int32_t map, const char* key) {
    const RValue* v = MapValue(map, key);
    return v && KindOf(*v) == KIND_NUMBER ? v->val : -12345.0;
}
inline std::string MapText(int32_t map, const char* key) {
    const RValue* v = MapValue(map, key);
    return v && KindOf(*v) == KIND_STRING && v->pRefString ? v->pRefString->m_text : "";
}

// Root mean square of a stretch.
inline double Rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / x.size());
}

// A game loaded by the runtime's loader with audio on the file device.
class AudioGame : public formtest::LoaderTest, public filetest::FileAreaDirs {
protected:
    std::string wavPath;

    void SetUp() override {
        LoaderTest::SetUp();
        MakeArea();
        wavPath = (root / "out.wav").string();
        ClockMicros().store(1000000);
        Timing_SetClock(&TestClock);
        setenv("ZENTRIK_AUDIO_DEVICE", ("file:" + wavPath).c_str(), 1);
        g_RunnerOptions.noAudio = false;
        Audio_Quit();  // anything an earlier test left
    }
    void TearDown() override {
        Audio_Quit();
        Async_FreeAll();
        DS_FreeAll();
        g_RunnerOptions.noAudio = false;
        unsetenv("ZENTRIK_AUDIO_DEVICE");
        Timing_SetClock(nullptr);
        RemoveArea();
        LoaderTest::TearDown();
    }

    // Writes the game's group files into the bundle, loads the game and starts audio.
    bool Start(const Pack::Game& game) {
        for (size_t g = 1; g < game.audioGroups.size(); ++g) {
            std::vector<uint8_t> file;
            Pack::WriteAudioGroupFile(game, static_cast<int32_t>(g), &file);
            Put(games / ("audiogroup" + std::to_string(g) + ".dat"), std::string(file.begin(), file.end()));
        }
        if (!Load(formtest::Write(game))) return false;
        Audio_InitInterface();
        return true;
    }
    // Frames at 60 per second, each ending with the audio update.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            AdvanceMs(1000.0 / 60.0);
            Audio_Update();
        }
    }
    // Shuts audio down (the file device writes its WAV) and reads the render.
    Render Finish() {
        Audio_Quit();
        return ReadFloatWav(wavPath);
    }
};

}  // namespace audiotest
