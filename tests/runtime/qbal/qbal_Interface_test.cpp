// The library interface: buffers, sources, queries, the listener and the
// sticky error word; hook tables, start-up, WAV images, the ring buffer and
// gain fades.
#include "runtime/qbal/QbalTestSupport.h"

#include <functional>
#include <iterator>

namespace qbaltest {
namespace {

// A 16-bit stereo frame takes 4 bytes, so 10 is refused and 12 makes three frames. The accepted
// row comes last on purpose: it leaves 12 bytes at 22050 Hz in the buffer, and the queries after
// the loop read exactly that. A row added after it would change what they see.
TEST_F(Mixer, BufferDataChecksSizeAndFormat) {
    Open();
    uint32_t b = 0;
    qbalGenBuffers(1, &b);
    uint8_t data[16] = {};
    struct Case {
        uint32_t id;
        int32_t format;
        int32_t size;
        int32_t error;
    } cases[] = {
        {b, QBAL_FORMAT_STEREO16, 10, QBAL_INVALID_VALUE},  // not whole frames
        {b, QBAL_FORMAT_STEREO16, 0, QBAL_INVALID_VALUE},
        {0, QBAL_FORMAT_STEREO16, 12, QBAL_INVALID_VALUE},
        {b + 100, QBAL_FORMAT_STEREO16, 12, QBAL_INVALID_VALUE},
        {b, QBAL_FORMAT_QUAD16, 16, QBAL_INVALID_ENUM},  // devices only
        {b, QBAL_FORMAT_STEREO16, 12, QBAL_NO_ERROR},
    };
    for (const Case& c : cases) {
        qbalBufferData(c.id, c.format, data, c.size, 22050);
        // Reading the error also clears it, so each row is judged on its own call.
        EXPECT_EQ(qbalGetError(), c.error) << c.format << " " << c.size;
    }
    int32_t v = 0;
    qbalGetBufferi(b, QBAL_SIZE, &v);
    EXPECT_EQ(v, 12);
    qbalGetBufferi(b, QBAL_BITS, &v);
    EXPECT_EQ(v, 16);
    qbalGetBufferi(b, QBAL_CHANNELS, &v);
    EXPECT_EQ(v, 2);
    qbalGetBufferi(b, QBAL_FREQUENCY, &v);
    EXPECT_EQ(v, 22050);
    // The three failing queries tell the error codes apart: an unknown id is a bad name, a null
    // destination a bad value, and an unknown parameter a bad enum.
    qbalGetBufferi(b + 100, QBAL_SIZE, &v);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_NAME);
    qbalGetBufferi(b, QBAL_SIZE, nullptr);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_VALUE);
    qbalGetBufferi(b, 0x1234, &v);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_ENUM);
    EXPECT_TRUE(qbalIsBuffer(b));
    EXPECT_FALSE(qbalIsBuffer(0));
}

TEST_F(Mixer, SourceSettersCheckTheirRanges) {
    Open();
    uint32_t s = Source(0);
    struct Case {
        int32_t param;
        float value;
        int32_t error;
        // What the query must return after the row, whether or not the call was accepted. The rows
        // share one source, so their order matters: pitch 0 is raised to 0.001, and the refused -1
        // and NAN then leave that 0.001 in place. Where no earlier row set the parameter, a
        // refused row shows its starting value, such as 360 for the inner cone angle.
        float stored;
    } cases[] = {
        {QBAL_PITCH, 0.0f, QBAL_NO_ERROR, 0.001f},
        {QBAL_PITCH, -1.0f, QBAL_INVALID_VALUE, 0.001f},
        {QBAL_PITCH, NAN, QBAL_INVALID_VALUE, 0.001f},
        {QBAL_MIN_GAIN, 0.5f, QBAL_NO_ERROR, 0.5f},
        {QBAL_MIN_GAIN, 1.5f, QBAL_INVALID_VALUE, 0.5f},
        {QBAL_CONE_INNER_ANGLE, 361.0f, QBAL_INVALID_VALUE, 360.0f},
        {QBAL_CONE_OUTER_GAIN, 0.25f, QBAL_NO_ERROR, 0.25f},
        {QBAL_SOURCE_DOPPLER, 2.0f, QBAL_INVALID_VALUE, 1.0f},
        {QBAL_REFERENCE_DISTANCE, -1.0f, QBAL_INVALID_VALUE, 1.0f},
    };
    for (const Case& c : cases) {
        qbalSourcef(s, c.param, c.value);
        EXPECT_EQ(qbalGetError(), c.error) << std::hex << c.param;
        // No row expects -1, so a query that writes nothing fails the comparison.
        float stored = -1;
        qbalGetSourcef(s, c.param, &stored);
        EXPECT_FLOAT_EQ(stored, c.stored) << std::hex << c.param;
    }
    qbalSourcef(s, 0x4444, 1.0f);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_ENUM);
    qbalSourcei(s, QBAL_LOOPING, 2);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_VALUE);
    // Unknown sources are ignored by setters and reported by queries: the
    // source is looked for before the value or the parameter is judged.
    const uint32_t unknown = s + 50;
    // Wrapped as callables so that the loop can read the error word after each one. Most entries
    // carry a value or parameter that the checks above refuse on a known source; no error here
    // shows that the lookup of the source came first.
    const std::function<void()> ignored[] = {
        [&] { qbalSourcef(unknown, QBAL_GAIN, 0.5f); },
        [&] { qbalSourcef(unknown, QBAL_GAIN, -1.0f); },
        [&] { qbalSourcef(unknown, QBAL_PITCH, -1.0f); },
        [&] { qbalSourcef(unknown, 0x4444, 1.0f); },
        [&] { qbalSourcei(unknown, QBAL_LOOPING, 5); },
        [&] { qbalSourcei(unknown, QBAL_SOURCE_RELATIVE, 2); },
        [&] { qbalSourcei(unknown, 0x4444, 1); },
        [&] { qbalSource3f(unknown, 0x4444, 1.0f, 2.0f, 3.0f); },
        [&] { qbalSourced(unknown, 0x4444, 0.5); },
        [&] { qbalSourcePlay(unknown); },
    };
    for (size_t i = 0; i < std::size(ignored); ++i) {
        ignored[i]();
        EXPECT_EQ(qbalGetError(), QBAL_NO_ERROR) << "call " << i;
    }
    int32_t v;
    qbalGetSourcei(s + 50, QBAL_SOURCE_STATE, &v);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_NAME);
}

TEST_F(Mixer, TheBufferOfAPlayingSourceStaysAndQueriesReportItsPresence) {
    Open();
    // One second of sound, long enough that the source is still playing at the buffer change and
    // after the 1000 frames rendered below.
    uint32_t b = Buffer(MakeWav(48000, 1, 16, Constant(100, 48000)));
    uint32_t other = Buffer(MakeWav(48000, 1, 16, Constant(100, 10)));
    uint32_t s = Source(b);
    qbalSourcePlay(s);
    qbalSourcei(s, QBAL_BUFFER, static_cast<int32_t>(other));
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_VALUE);
    int32_t v = 0;
    qbalGetSourcei(s, QBAL_BUFFER, &v);
    EXPECT_EQ(v, 1);  // presence, not the id
    // The source advances one frame for each frame rendered, so the offset reads 1000 and the time
    // 1000 / 48000, about 0.0208 seconds.
    RenderFrames(1000);
    qbalGetSourcei(s, QBAL_SAMPLE_OFFSET, &v);
    EXPECT_EQ(v, 1000);
    float seconds = 0;
    qbalGetSourcef(s, QBAL_SEC_OFFSET, &seconds);
    EXPECT_FLOAT_EQ(seconds, 1000 / 48000.0f);
    qbalSourceStop(s);
    qbalGetSourcei(s, QBAL_SAMPLE_OFFSET, &v);
    EXPECT_EQ(v, 0);  // stopped: 0, although the position is kept
    // Nothing is rendered between the stop and this query, so the 1000 can only come from the kept
    // position: playing after a stop resumes and does not rewind.
    qbalSourcePlay(s);
    qbalGetSourcei(s, QBAL_SAMPLE_OFFSET, &v);
    EXPECT_EQ(v, 1000);
    // Attaching a buffer and playing it does not settle the type.
    qbalGetSourcei(s, QBAL_SOURCE_TYPE, &v);
    EXPECT_EQ(v, QBAL_UNDETERMINED);
}

TEST_F(Mixer, GainQueriesReportTheGainThePassApplied) {
    Open();
    uint32_t s = PlainSource(Buffer(MakeWav(48000, 1, 16, Constant(100, 48000))));
    qbalSourcePlay(s);
    // Setting the gain on a playing source only stores the request. The query still gives 1.0
    // until a pass has mixed the source, then 0.5, so code that needs its own setting back at once
    // can't rely on this query.
    qbalSourcef(s, QBAL_GAIN, 0.5f);
    float g = 0;
    qbalGetSourcef(s, QBAL_GAIN, &g);
    EXPECT_FLOAT_EQ(g, 1.0f);
    RenderFrames(100);
    qbalGetSourcef(s, QBAL_GAIN, &g);
    EXPECT_FLOAT_EQ(g, 0.5f);
}

TEST_F(Mixer, LoopPointsStayInsideTheBuffer) {
    Open();
    uint32_t s = Source(Buffer(MakeWav(1000, 1, 16, Constant(100, 1000))));  // one second
    qbalSourced(s, QBAL_LOOP_END, 0.0);
    qbalSourced(s, QBAL_LOOP_START, 10.0);
    // Read back through the buffer record.
    MixerBuffer* b = FindBufferLocked(context, 1);
    // Stops the test before the pointer is used. The loop points are set through the source but
    // live in the buffer record, so this one pointer shows each later change.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->loopEnd, 1000u);
    // Ten seconds at 1000 Hz would be frame 10000; the start is held to the last frame, 999, which
    // keeps it below the end.
    EXPECT_EQ(b->loopStart, 999u);
    qbalSourced(s, QBAL_LOOP_END, 0.5);  // below the start: one frame past it
    EXPECT_EQ(b->loopEnd, 1000u);
    // The start has to move first. With it still at 999, an end of 0.5 seconds would again be
    // lifted to 1000; once it is at frame 100, frame 500 is accepted as it is.
    qbalSourced(s, QBAL_LOOP_START, 0.1);
    qbalSourced(s, QBAL_LOOP_END, 0.5);
    EXPECT_EQ(b->loopStart, 100u);
    EXPECT_EQ(b->loopEnd, 500u);
    qbalSourced(s, 0x1234, 0.5);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_ENUM);
}

TEST_F(Mixer, ABufferSitsInOneQueueAtATime) {
    Open();
    uint32_t x = Buffer(MakeWav(48000, 1, 16, Constant(1000, 100)));
    uint32_t y = Buffer(MakeWav(48000, 1, 16, Constant(2000, 100)));
    uint32_t a = 0, b = 0;
    qbalGenSources(1, &a);
    qbalGenSources(1, &b);
    qbalSourceQueueBuffers(a, 1, &x);  // x alone in a's queue: no queue links of its own
    const uint32_t both[] = {x, y};
    qbalSourceQueueBuffers(b, 2, both);  // x stays with a; only y joins b
    int32_t queuedA = 0, queuedB = 0;
    qbalGetSourcei(a, QBAL_BUFFERS_QUEUED, &queuedA);
    qbalGetSourcei(b, QBAL_BUFFERS_QUEUED, &queuedB);
    // Had x joined both queues, b would report two buffers here.
    EXPECT_EQ(queuedA, 1);
    EXPECT_EQ(queuedB, 1);
    qbalSourceStop(a);  // every queued buffer counts as processed
    qbalSourceStop(b);
    uint32_t out[2] = {};
    // Asking for two buffers when one is queued fails as a whole and takes nothing off, which is
    // why the request for one below still returns x.
    qbalSourceUnqueueBuffers(a, 2, out);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_VALUE);  // a holds one buffer only
    qbalSourceUnqueueBuffers(a, 1, out);
    qbalSourceUnqueueBuffers(b, 1, out + 1);
    EXPECT_EQ(out[0], x);
    EXPECT_EQ(out[1], y);
    // Taken off a's queue, x can join b's.
    qbalSourceQueueBuffers(b, 1, &x);
    // y has already left b's queue, so the one buffer counted is x.
    qbalGetSourcei(b, QBAL_BUFFERS_QUEUED, &queuedB);
    EXPECT_EQ(queuedB, 1);
}

TEST_F(Mixer, ADeletedSourceComesBackAsItWas) {
    Open();
    uint32_t s = Source(0);
    qbalSourcef(s, QBAL_GAIN, 0.25f);
    qbalDeleteSources(1, &s);
    uint32_t again = 0;
    qbalGenSources(1, &again);
    // A deleted id is handed out again before a new one is made. With that id back in use, the
    // next request below has to get s + 1.
    EXPECT_EQ(again, s);
    qbalSourcePlay(again);
    RenderFrames(10);
    float g = 0;
    qbalGetSourcef(again, QBAL_GAIN, &g);
    EXPECT_FLOAT_EQ(g, 1.0f);  // no buffer: not mixed, the applied gain is unchanged
    uint32_t fresh = 0;
    qbalGenSources(1, &fresh);
    EXPECT_EQ(fresh, s + 1);
}

TEST_F(Mixer, ListenerSettingsAndTheErrorWord) {
    Open();
    // Alone this would leave an invalid value. It is not read, so that the next call's different
    // code shows which of the two survives.
    qbalListenerf(QBAL_GAIN, -1.0f);
    qbalListenerf(QBAL_POSITION, 1.0f);  // a later failure overwrites the earlier one
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_ENUM);
    // The read above cleared the word, so a second read finds no error.
    EXPECT_EQ(qbalGetError(), QBAL_NO_ERROR);
    qbalDistanceModel(0xD009);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_VALUE);
    qbalDistanceModel(QBAL_EXPONENT_DISTANCE_CLAMPED_FADE);
    EXPECT_EQ(context->distanceModel, QBAL_EXPONENT_DISTANCE_CLAMPED_FADE);
    // Six floats: the facing vector first, then the up vector. The 1 at index 0 lands in
    // listenerFacing[0] and the 1 at index 5 in listenerUp[2].
    const float orientation[] = {1, 0, 0, 0, 0, 1};
    qbalListenerfv(QBAL_ORIENTATION, orientation);
    EXPECT_FLOAT_EQ(context->listenerFacing[0], 1.0f);
    EXPECT_FLOAT_EQ(context->listenerUp[2], 1.0f);
    qbalListener3f(QBAL_DIRECTION, 0, 0, 0);
    EXPECT_EQ(qbalGetError(), QBAL_INVALID_ENUM);
    // The capture name is given without a device, while the output name needs one and is null
    // otherwise.
    EXPECT_STREQ(qbalcGetString(nullptr, QBAL_CAPTURE_DEVICE_SPECIFIER), "default");
    EXPECT_STREQ(qbalcGetString(device, QBAL_DEVICE_SPECIFIER), "QBOpenAL Device");
    EXPECT_EQ(qbalcGetString(nullptr, QBAL_DEVICE_SPECIFIER), nullptr);
}

// ---- hooks, start-up, WAV images, ring buffer, fades

TEST(QbalHooks, ATableWithAMissingEntryIsRefusedWhole) {
    // Puts complete tables in place first, so that there is something for the refused ones to
    // leave untouched.
    Audio_InstallLibraryHooks();
    // Only one of the four entries is null, yet the whole table must be turned down: taking over
    // the other three would mix two sets of functions. The setters return 1 for a refusal.
    MutexFunctions partial{&Hook_MutexCreate, nullptr, &Hook_Lock, &Hook_Unlock};
    EXPECT_EQ(QBAL_SetMutexFunctions(&partial), 1);
    EXPECT_EQ(QBAL_SetMutexFunctions(nullptr), 1);
    AllocatorFunctions none{};
    EXPECT_EQ(QBAL_SetAllocatorFunctions(&none), 1);
    // The previous tables stay: the library still allocates and locks.
    QBMutex m;
    m.Lock();
    m.Unlock();
    void* block = Hook_Alloc(16);
    EXPECT_NE(block, nullptr);
    Hook_Free(block);
}

TEST_F(Mixer, StartUpRefusesHalfAnArgumentListAndASecondCall) {
    setenv("ZENTRIK_AUDIO_DEVICE", ("file:" + path).c_str(), 1);
    int argc = 0;
    // A count without its argument array is refused. Here 0 means failure and 1 success, the
    // reverse of the hook setters. The refused call does not count as the start, so the next one
    // still succeeds.
    EXPECT_EQ(QBAL_Init(&argc, nullptr), 0);
    ASSERT_EQ(QBAL_Init(nullptr, nullptr), 1);
    MixerContext* made = QBAL_InitContext();
    EXPECT_EQ(qbalcGetCurrentContext(), made);
    EXPECT_EQ(QBAL_Init(nullptr, nullptr), 0);
    // The device is reached through the context, so it is closed before the context is destroyed,
    // and the context stops being current before it goes.
    qbalcCloseDevice(made->device);
    qbalcMakeContextCurrent(nullptr);
    qbalcDestroyContext(made);
    QBAL_ForgetInit();
}

TEST_F(Mixer, MalformedWavImagesGiveNoBuffer) {
    Open();
    std::vector<uint8_t> good = MakeWav(22050, 2, 16, {1, 2});
    // The untouched image must load, or the failures below would prove nothing about the single
    // change made in each.
    EXPECT_NE(QBAL_CreateBufferFromWAV(good.data(), static_cast<int32_t>(good.size())), 0u);
    // Overwrites bytes in a copy and keeps the length. The offsets follow the plain layout: RIFF
    // header at 0, format chunk at 12 with its fields from 20, data chunk at 36 with samples from
    // 44.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> w = good;
        std::copy(bytes.begin(), bytes.end(), w.begin() + at);
        return w;
    };
    // The data chunk still announces 4 bytes while only 3 are left.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> dataFirst = good;
    // Swap the chunks: data (8 + 4 bytes) before fmt (8 + 16 bytes).
    dataFirst.erase(dataFirst.begin() + 12, dataFirst.end());
    // The 12 header bytes were kept, so adding bytes 36 to the end and then 12 to 35 gives an
    // image of the same size in which only the chunk order differs.
    dataFirst.insert(dataFirst.end(), good.begin() + 36, good.end());
    dataFirst.insert(dataFirst.end(), good.begin() + 12, good.begin() + 36);
    const std::vector<uint8_t> cases[] = {
        with(0, {'R', 'I', 'F', 'X'}),
        with(8, {'W', 'A', 'V', 'X'}),
        with(20, {3, 0}),           // float samples
        with(24, {0, 0, 0, 0}),     // rate 0
        with(34, {24, 0}),          // 24 bits
        with(22, {3, 0}),           // three channels
        with(16, {12, 0, 0, 0}),    // format chunk too short
        truncated,                  // data runs past the end
        dataFirst,
        std::vector<uint8_t>(good.begin(), good.begin() + 3),
    };
    int index = 0;
    for (const auto& image : cases)
        EXPECT_EQ(QBAL_CreateBufferFromWAV(image.data(), static_cast<int32_t>(image.size())), 0u) << index++;
}

TEST_F(Mixer, AWavImageReadsPastAnOddListChunk) {
    Open();
    std::vector<uint8_t> good = MakeWav(11025, 2, 16, {5, -5});
    std::vector<uint8_t> image(good.begin(), good.begin() + 12);
    // The size field says 3, but RIFF pads chunks to an even length, so the reader must step over
    // 8 + 3 + 1 = 12 bytes. Without the pad it would look for the format chunk one byte early.
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    image.insert(image.end(), list, list + sizeof(list));
    image.insert(image.end(), good.begin() + 12, good.end());
    uint32_t id = QBAL_CreateBufferFromWAV(image.data(), static_cast<int32_t>(image.size()));
    ASSERT_NE(id, 0u);
    int32_t rate = 0, size = 0;
    qbalGetBufferi(id, QBAL_FREQUENCY, &rate);
    qbalGetBufferi(id, QBAL_SIZE, &size);
    EXPECT_EQ(rate, 11025);
    EXPECT_EQ(size, 4);  // one stereo 16-bit frame
}

TEST(QbalHooks, ARingBufferOfEightBytesHoldsSeven) {
    Audio_InstallLibraryHooks();
    RingBuffer ring;
    ASSERT_TRUE(ring.Create(8));
    const uint8_t in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A write that does not fit is cut short, not refused: bytes 1 to 7 go in and the count says
    // so.
    EXPECT_EQ(ring.Write(in, 10), 7);
    EXPECT_EQ(ring.Fill(), 7);
    uint8_t out[10] = {};
    EXPECT_EQ(ring.Read(out, 5), 5);
    // Two bytes, 6 and 7, are left after the read, so four more fit and make six. Only the first
    // fits before the end of the storage; the other three go to its start.
    EXPECT_EQ(ring.Write(in, 4), 4);  // wraps
    EXPECT_EQ(ring.Read(out, 10), 6);
    const uint8_t expected[] = {6, 7, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);
    EXPECT_EQ(ring.Read(out, 1), 0);
    ring.Destroy();
}

TEST_F(Mixer, AGainFadeFollowsTheClockAndIsListedOnce) {
    GainFade fade;
    fade.Init(1.0f);
    fade.Set(1000.0f, 0.0f);
    // Set again at the same clock time, the fade restarts from the same value and must reuse its
    // entry in the active list.
    fade.Set(1000.0f, 0.0f);
    EXPECT_EQ(GainFade_ActiveEntries(&fade), 1);
    AdvanceMs(250);
    EXPECT_TRUE(fade.Update());
    // A quarter of the 1000 ms has passed, so the gain has covered a quarter of the way from 1 to
    // 0.
    EXPECT_FLOAT_EQ(fade.Get(), 0.75f);
    // Brings the clock to 2000 ms, twice the length of the fade: the gain must stop at 0 instead
    // of running on to -1, and the shared update must drop the finished entry.
    AdvanceMs(1750);
    GainFade_UpdateActive();
    EXPECT_FLOAT_EQ(fade.Get(), 0.0f);
    EXPECT_EQ(GainFade_ActiveEntries(&fade), 0);
    // A length of zero takes effect at once, with no clock step or update.
    fade.Set(0.0f, 0.5f);
    EXPECT_FLOAT_EQ(fade.Get(), 0.5f);
    // The fade is a local object, so it is taken off the list before it goes out of scope.
    fade.Unregister();
}

}  // namespace
}  // namespace qbaltest
