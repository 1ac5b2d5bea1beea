// Buffer sounds and play queues through the built-ins, rendered on the file
// device: the argument checks (a wide range check against a wrapping offset),
// the sound's id, name and length, the tone in the render, the references an
// engine buffer holds (delete and resize refused while held), a queue of three
// ranges handing each back as event 74, a queue played again after a soft stop,
// a queue across a change of sources, and freeing a queue returning its ranges.
#include "runtime/Files/Sound/AudioTestSupport.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/VM_ExecException.h"
#include "Run/Run_Registrars.h"

#include <cstring>
#include <deque>

using namespace audiotest;

namespace {

constexpr int64_t kFramesPerTick = 800;

class AudioBuffers : public AudioGame {
protected:
    std::deque<RValue> results;

    void SetUp() override {
        AudioGame::SetUp();
        Audio_InitFunctions();
        Buffer_InitFunctions();
        Pack::Game game;
        game.audioGroups = {{"audiogroup_default"}};
        ASSERT_TRUE(Start(game)) << Error();
    }
    void TearDown() override {
        for (RValue& r : results) RValue_Free(&r);
        Audio_Quit();
        Buffer_FreeAll();
        AudioGame::TearDown();
    }

    RValue& Call(const char* name, const std::vector<double>& args) {
        int row = -1;
        for (int i = 0; i < g_BuiltinFunctionCount; ++i)
            if (std::strcmp(g_BuiltinFunctions[i].m_name, name) == 0) row = i;
        EXPECT_GE(row, 0) << name;
        std::vector<RValue> cells(args.size());
        for (size_t i = 0; i < args.size(); ++i) cells[i].val = args[i], cells[i].flags = 0, cells[i].kind = KIND_NUMBER;
        results.emplace_back();
        RValue& result = results.back();
        RValue_SetUndefined(&result);
        if (row >= 0) CallBuiltinRow(row, result, nullptr, nullptr, static_cast<int>(cells.size()), cells.data());
        return result;
    }
    double Number(const char* name, const std::vector<double>& args) {
        const RValue& v = Call(name, args);
        if (KindOf(v) == KIND_REF) return static_cast<int32_t>(v.v64 & 0xFFFFFFFF);
        return KindOf(v) == KIND_INT32 ? v.v32 : v.val;
    }
    std::string ErrorOf(const char* name, const std::vector<double>& args) {
        try {
            Call(name, args);
        } catch (const QBZKCException& e) {
            return e.Message();
        }
        return "";
    }

    // A fixed buffer of 16-bit mono samples of a sine at 48 kHz.
    int32_t ToneBuffer(double hz, double amplitude, int32_t frames, int32_t type = BUFFER_FIXED) {
        const int32_t id = Buffer_Create(frames * 2, type, 1);
        IBuffer* buffer = Buffer_Get(id);
        const std::vector<int> wave = Sine(48000, hz, amplitude, frames, 1);
        for (int32_t i = 0; i < frames; ++i) {
            const auto s = static_cast<int16_t>(wave[static_cast<size_t>(i)]);
            std::memcpy(buffer->m_pData + i * 2, &s, 2);
        }
        buffer->m_UsedSize = frames * 2;
        return id;
    }
    static int32_t Refs(int32_t buffer) { return Buffer_Get(buffer)->m_RefCount; }
    static std::vector<float> Ticks(const Render& r, int64_t from, int64_t to) {
        return r.Channel(0, from * kFramesPerTick, std::min(to * kFramesPerTick, r.Frames()));
    }
};

TEST_F(AudioBuffers, BufferSoundChecksRaiseTheirErrorsInOrder) {
    const int32_t tone = ToneBuffer(440, 0.5, 4800);
    const int32_t grow = ToneBuffer(440, 0.5, 10, BUFFER_GROW);
    const int32_t empty = Buffer_Create(16, BUFFER_FIXED, 1);
    struct Case {
        std::vector<double> args;
        const char* error;
    } cases[] = {
        {{99, 4, 48000, 0, 100, 0}, "audio_create_buffer_sound: invalid buffer id: 99"},
        {{static_cast<double>(grow), 4, 48000, 0, 10, 0}, "unsupported buffer type (buffer_grow)"},
        {{static_cast<double>(empty), 4, 48000, 0, 10, 0}, "buffer with index"},
        {{static_cast<double>(tone), 2, 7999, 0, 100, 0}, "unsupported format"},  // the format comes first
        {{static_cast<double>(tone), 4, 7999, 0, 100, 0}, "unsupported sample rate"},
        {{static_cast<double>(tone), 4, 48001, 0, 100, 0}, "unsupported sample rate"},
        {{static_cast<double>(tone), 4, 48000, -2, 100, 0}, "offset cannot be a negative value"},
        {{static_cast<double>(tone), 4, 48000, 9000, 1000, 0}, "not enough data in buffer"},
        // offset + length wraps negative in 32 bits: still too far.
        {{static_cast<double>(tone), 4, 48000, 2147483000, 1000, 0}, "not enough data in buffer"},
        {{static_cast<double>(tone), 4, 48000, 0, 100, 3}, "channels should be audio_mono"},
        {{static_cast<double>(tone), 4, 48000, 0, 0, 0}, "length must be greater than zero"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(ErrorOf("audio_create_buffer_sound", c.args).find(c.error), std::string::npos) << c.error;
    }
    const std::string wrapped = ErrorOf("audio_queue_sound", {200000, static_cast<double>(tone), 2147483000, 1000});
    EXPECT_NE(wrapped.find("not enough data in buffer to queue sound"), std::string::npos) << wrapped;
    EXPECT_EQ(Refs(tone), 0);
    EXPECT_NE(ErrorOf("audio_create_play_queue", {2, 7999, 3}).find("channels should be"), std::string::npos);
    EXPECT_NE(ErrorOf("audio_create_play_queue", {2, 7999, 0}).find("sample rate"), std::string::npos);
    EXPECT_NE(ErrorOf("audio_create_play_queue", {2, 8000, 0}).find("unsupported format"), std::string::npos);
    // Rate limits both included.
    EXPECT_EQ(Number("audio_create_buffer_sound", {static_cast<double>(tone), 4, 8000, 0, 100, 0}), 100000);
    EXPECT_EQ(Number("audio_create_buffer_sound", {static_cast<double>(tone), 4, 48000, 0, 100, 0}), 100001);
    // A range the mixer cannot take (an odd byte count of 16-bit data) fails and takes no reference.
    EXPECT_EQ(Number("audio_create_buffer_sound", {static_cast<double>(tone), 4, 48000, 0, 101, 0}), -1);
    EXPECT_EQ(Refs(tone), 2);
}

TEST_F(AudioBuffers, ABufferSoundPlaysItsToneAndHoldsItsBuffer) {
    const int32_t tone = ToneBuffer(480, 0.5, 24000);
    const int32_t id = static_cast<int32_t>(Number("audio_create_buffer_sound", {static_cast<double>(tone), 4, 48000, 0, 48000, 0}));
    ASSERT_EQ(id, 100000);
    EXPECT_EQ(qbal::Audio_FindSound(id)->name, "buffer sound: 100000");
    EXPECT_NEAR(Number("audio_sound_length", {static_cast<double>(id)}), 0.5, 1e-6);
    EXPECT_EQ(Refs(tone), 1);
    // Held: neither deleted nor moved under the mixer.
    EXPECT_NE(ErrorOf("buffer_delete", {static_cast<double>(tone)}).find("Cannot delete buffer, it's in use by 1 others"),
              std::string::npos);
    EXPECT_EQ(ErrorOf("buffer_resize", {static_cast<double>(tone), 96000}), "Cannot resize buffer, it's in use by 1 others");
    EXPECT_EQ(Buffer_Get(tone)->m_Size, 48000);
    EXPECT_GE(Number("audio_play_sound", {static_cast<double>(id), 0, 0}), 400001);
    Frames(24);
    EXPECT_EQ(Call("audio_free_buffer_sound", {static_cast<double>(id)}).val, 1.0);
    EXPECT_EQ(Call("audio_free_buffer_sound", {static_cast<double>(id)}).val, 0.0);
    EXPECT_EQ(Refs(tone), 0);
    EXPECT_EQ(ErrorOf("buffer_resize", {static_cast<double>(tone), 96000}), "");
    Frames(6);
    Render r = Finish();
    const std::vector<float> played = Ticks(r, 4, 18);
    EXPECT_NEAR(Frequency(played, 48000), 480.0, 1.0);
    EXPECT_NEAR(Rms(played), 0.5 * 0.70710678 * 0.70710678, 5e-3);
    EXPECT_LT(Rms(Ticks(r, 28, 30)), 1e-4);  // freed: the voice stopped
}

TEST_F(AudioBuffers, AQueueOfThreeRangesPlaysThemInTurnAndHandsEachBack) {
    const int32_t a = ToneBuffer(480, 0.5, 9600);
    const int32_t b = ToneBuffer(960, 0.5, 9600);
    const double queue = Number("audio_create_play_queue", {4, 48000, 0});
    ASSERT_EQ(queue, 200000);
    const double voice = Number("audio_queue_sound", {queue, static_cast<double>(a), 0, 19200});
    ASSERT_GE(voice, 400001);
    EXPECT_EQ(Number("audio_queue_sound", {queue, static_cast<double>(b), 0, 19200}), voice);
    EXPECT_EQ(Number("audio_queue_sound", {queue, static_cast<double>(a), 0, 19200}), voice);
    EXPECT_EQ(Refs(a), 2);
    EXPECT_EQ(Refs(b), 1);
    EXPECT_GE(Number("audio_play_sound", {queue, 0, 0}), 400001);
    std::vector<int64_t> handedBackAt;
    std::vector<int32_t> buffers;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        for (const PostedEvent& e : PendingEvents(74))
            if (MapNumber(e.map, "queue_id") == queue && static_cast<size_t>(MapNumber(e.map, "queue_shutdown")) == 0 &&
                std::find(buffers.begin(), buffers.end(), e.map) == buffers.end()) {
                buffers.push_back(e.map);
                handedBackAt.push_back(frame);
            }
    }
    ASSERT_EQ(buffers.size(), 3u);
    EXPECT_EQ(MapNumber(buffers[0], "buffer_id"), a);
    EXPECT_EQ(MapNumber(buffers[1], "buffer_id"), b);
    EXPECT_EQ(MapNumber(buffers[2], "buffer_id"), a);
    // Each range lasts 0.2 s (12 frames): handed back in turn.
    EXPECT_LT(handedBackAt[0], handedBackAt[1]);
    EXPECT_LT(handedBackAt[1], handedBackAt[2]);
    EXPECT_EQ(Refs(a), 0);
    EXPECT_EQ(Refs(b), 0);
    Render r = Finish();
    EXPECT_NEAR(Frequency(Ticks(r, 3, 10), 48000), 480.0, 2.0);
    EXPECT_NEAR(Frequency(Ticks(r, 15, 22), 48000), 960.0, 2.0);
    EXPECT_NEAR(Frequency(Ticks(r, 27, 34), 48000), 480.0, 2.0);
    EXPECT_LT(Rms(Ticks(r, 45, 55)), 1e-4);
}

// A stopped queue fades out over two ticks while its source runs on silently;
// what it held comes back at the hard stop, every range as a shutdown. The
// file device mixes a 1600-frame block every other tick and a round takes
// five ticks, so the two rounds' stops fall on both halves of that rhythm.
TEST_F(AudioBuffers, StoppingAQueueHandsBackItsRangesAsShutdowns) {
    const int32_t a = ToneBuffer(480, 0.5, 4000);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const double queue = Number("audio_create_play_queue", {4, 48000, 0});
        for (int i = 0; i < 20; ++i) Number("audio_queue_sound", {queue, static_cast<double>(a), i * 400.0, 400});
        const double voice = Number("audio_play_sound", {queue, 0, 0});
        ASSERT_GE(voice, 400001);
        Frames(1);
        Async_FreeAll();
        const int32_t held = Refs(a);
        Call("audio_stop_sound", {voice});
        Frames(4);
        const std::vector<PostedEvent> back = PendingEvents(74);
        ASSERT_EQ(back.size(), static_cast<size_t>(held));
        for (const PostedEvent& e : back) EXPECT_EQ(MapNumber(e.map, "queue_shutdown"), 1);
        EXPECT_EQ(Refs(a), 0);
        Async_FreeAll();
        EXPECT_EQ(Call("audio_free_play_queue", {queue}).val, 1.0);
    }
}

// A range queued while the queue's voice fades out goes to a new voice; once
// the old one is released (still carrying the queue's id, earlier in the
// table) a play of the queue starts the new voice, and its range is heard.
TEST_F(AudioBuffers, AQueuePlayedAfterASoftStopPlaysTheRangeQueuedSince) {
    const int32_t a = ToneBuffer(480, 0.5, 4800);
    const int32_t b = ToneBuffer(960, 0.5, 4800);
    const double queue = Number("audio_create_play_queue", {4, 48000, 0});
    ASSERT_GE(Number("audio_queue_sound", {queue, static_cast<double>(a), 0, 9600}), 400001);
    const double first = Number("audio_play_sound", {queue, 0, 0});
    ASSERT_GE(first, 400001);
    Frames(1);
    Call("audio_stop_sound", {first});
    const double second = Number("audio_queue_sound", {queue, static_cast<double>(b), 0, 9600});
    ASSERT_GT(second, first);
    Frames(3);
    Async_FreeAll();  // the first range, handed back as a shutdown
    ASSERT_GE(Number("audio_play_sound", {queue, 0, 0}), 400001);
    std::vector<std::pair<double, double>> played;  // queue and buffer of each range played
    for (int frame = 0; frame < 20; ++frame) {
        Frames(1);
        for (const PostedEvent& e : PendingEvents(74))
            if (MapNumber(e.map, "queue_shutdown") == 0)
                played.emplace_back(MapNumber(e.map, "queue_id"), MapNumber(e.map, "buffer_id"));
        Async_FreeAll();
    }
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], std::make_pair(queue, static_cast<double>(b)));
    EXPECT_EQ(Refs(b), 0);
    Render r = Finish();
    EXPECT_NEAR(Frequency(Ticks(r, 6, 9), 48000), 960.0, 2.0);
}

// A change of the number of sources destroys every voice, the queue's with
// them: its ranges come back as shutdowns, and the next range gets a new voice.
TEST_F(AudioBuffers, AChangeOfSourcesLeavesAQueueToItsNextVoice) {
    const int32_t a = ToneBuffer(480, 0.5, 4800);
    const double queue = Number("audio_create_play_queue", {4, 48000, 0});
    ASSERT_GE(Number("audio_queue_sound", {queue, static_cast<double>(a), 0, 9600}), 400001);
    ASSERT_GE(Number("audio_play_sound", {queue, 0, 0}), 400001);
    Frames(1);
    testing::internal::CaptureStdout();
    Call("audio_channel_num", {16});
    testing::internal::GetCapturedStdout();
    Frames(1);
    EXPECT_EQ(Refs(a), 0);
    Async_FreeAll();
    ASSERT_GE(Number("audio_queue_sound", {queue, static_cast<double>(a), 0, 9600}), 400001);
    ASSERT_GE(Number("audio_play_sound", {queue, 0, 0}), 400001);
    Frames(12);
    std::vector<PostedEvent> back = PendingEvents(74);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(MapNumber(back[0].map, "queue_shutdown"), 0);
    EXPECT_EQ(Refs(a), 0);
}

TEST_F(AudioBuffers, FreeingAQueueReturnsItsRangesAtOnce) {
    const int32_t a = ToneBuffer(480, 0.5, 9600);
    const double queue = Number("audio_create_play_queue", {4, 48000, 1});
    ASSERT_GE(Number("audio_queue_sound", {queue, static_cast<double>(a), 0, 9600}), 400001);
    ASSERT_GE(Number("audio_queue_sound", {queue, static_cast<double>(a), 9600, 9600}), 400001);
    EXPECT_GE(Number("audio_play_sound", {queue, 0, 0}), 400001);
    Frames(2);
    EXPECT_EQ(Refs(a), 2);
    EXPECT_TRUE(PendingEvents(74).empty());
    EXPECT_EQ(Call("audio_free_play_queue", {queue}).val, 1.0);
    const std::vector<PostedEvent> back = PendingEvents(74);
    ASSERT_EQ(back.size(), 2u);
    for (const PostedEvent& e : back) {
        EXPECT_EQ(MapNumber(e.map, "queue_id"), queue);
        EXPECT_EQ(MapNumber(e.map, "queue_shutdown"), 1);
        EXPECT_EQ(MapNumber(e.map, "buffer_id"), a);
    }
    EXPECT_EQ(Refs(a), 0);
    EXPECT_EQ(Call("audio_free_play_queue", {queue}).val, 0.0);
    EXPECT_EQ(ErrorOf("buffer_delete", {static_cast<double>(a)}), "");
    // The queue's slot is reused; queueing to a freed queue id fails.
    EXPECT_EQ(Number("audio_create_play_queue", {1, 22050, 0}), 200000);
    Frames(2);
}

}  // namespace
