// Input recording and playback: the record and playback files of the command
// line (a run recorded from live input plays back to the same tables frame
// for frame, damaged files read safely with one message) and the script
// recorder (round trips of its flags with the random draws, its messages and
// the loads it refuses).
#include "IO/IO_MainRecord.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Base/Debug_Console.h"
#include "Hash.h"
#include "IO/IO_Main.h"
#include "IO/IO_Touch.h"
#include "Base/Run_Async.h"
#include "Base/Run_Main.h"
#include "Run/Run_Registrars.h"
#include "Run/Run_StartUp.h"
#include "Support/Support_Data_StructuresMap.h"
#include "Timing.h"
#include "runtime/Files/Function/Function_Data_StructuresTest.h"
#include "runtime/Files/IO/FileAreaTest.h"

#include <zlib.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using namespace dstest;

namespace {

// The clock the input layer sees while a test runs: SetUp puts it to 0 and Frame moves it on by
// 16666, so no timing depends on how fast the machine is.
std::atomic<int64_t> g_now{0};
int64_t FakeClock() { return g_now.load(); }

// Captured console lines in the order they were logged. Some tests compare the whole list, so an
// extra or missing line fails them; clear it before the step whose messages matter.
std::vector<std::string> g_lines;
// Every line but the gamepad table's count, which each input shutdown logs.
void Hook(const char* text) {
    // 30 is the length of the compared prefix, so the count printed after it makes no difference.
    // Unfiltered, the restart in StartWith would add a line and break the checks for an empty or
    // exact list.
    if (std::strncmp(text, "Attempting to set gamepadcount", 30) != 0) g_lines.emplace_back(text);
}

// Matches a part of a line, so callers can leave out line ends and values that vary.
bool Logged(const std::string& text) {
    for (const std::string& line : g_lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}
// Counts lines, not occurrences: a line holding the text twice adds one.
int Count(const std::string& text) {
    int n = 0;
    for (const std::string& line : g_lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

// The "type" texts of the pending system events (subtype 75).
std::vector<std::string> g_pending;
// The visitor is a plain function pointer and cannot carry a context, so its results go to
// g_pending.
void CollectPending(HTTP_REQ_CONTEXT* record) {
    auto* event = static_cast<AsyncEventRecord*>(record->m_pUserData);
    if (event == nullptr || event->m_subtype != 75) return;
    // A missing map or a map without "type" still adds an entry, "?", so the number of events
    // stays right even when one is malformed.
    CDS_Map* map = DS_MapGet(event->m_map);
    RValue key;
    RValue_InitString(&key, "type");
    CHashEntry* entry = map ? map->Find(&key) : nullptr;
    // The key is a string value made for the lookup and must be freed here; the entry found
    // belongs to the map and is still read below.
    RValue_Free(&key);
    g_pending.emplace_back(entry ? testvalues::TextOf(entry->m_value) : "?");
}
std::vector<std::string> PendingSystemEvents() {
    // Cleared first, so each call is a fresh snapshot. Looking does not consume the events: a
    // second call lists the same ones until Async_FreeAll.
    g_pending.clear();
    Async_ForEachPending(&CollectPending);
    return g_pending;
}

// Fixture for both recorders: a temporary file area, a fake clock, captured console output and an
// input layer that can be restarted with other options. What SetUp replaces globally, TearDown
// puts back.
struct InputRecording : DsTest, filetest::FileAreaDirs {
    ConsoleOutputHookFn savedHook = nullptr;
    // The command lines parsed here set it; later tests (the collector's)
    // need it as it was.
    bool savedHeadless = g_RunnerHeadless;

    void SetUp() override {
        DsTest::SetUp();
        MakeArea();
        Buffer_FreeAll();
        Buffer_InitFunctions();
        Quibo_InitFunctions();
        g_now = 0;
        Timing_SetClock(&FakeClock);
        g_lines.clear();
        savedHook = ConsoleOutputHook;
        ConsoleOutputHook = Hook;
        Console_SetSystemLog([](const char*) {});
        // The old options are freed before the struct is overwritten; the other way round, what
        // they held could no longer be reached.
        Runner_FreeOptions();
        g_RunnerOptions = RunnerOptions{};
        // Comes after the options are emptied, so each test begins with live input and neither a
        // record nor a playback file.
        IO_Init();
        Touch_Reset();
    }
    void TearDown() override {
        // The options go first, so that the IO_Init below leaves later tests an input layer
        // without this test's record or playback file.
        Runner_FreeOptions();
        g_RunnerOptions = RunnerOptions{};
        g_RunnerHeadless = savedHeadless;
        IO_End();
        IO_Init();
        Touch_Reset();
        Async_FreeAll();
        Buffer_FreeAll();
        ConsoleOutputHook = savedHook;
        Console_SetSystemLog(nullptr);
        Timing_SetClock(nullptr);
        RemoveArea();
        DsTest::TearDown();
    }

    // Starts the input layer afresh with the command line's options.
    void StartWith(const std::string& line) {
        // Parsed before the restart, so that the new input layer finds the options in place when
        // it starts.
        Runner_ParseCommandLine(line.c_str());
        IO_End();
        IO_Init();
        Touch_Reset();
    }
    // One tick: touches polled, then the frame's input step.
    static void Frame() {
        Touch_Poll();
        IO_Update();
        // The clock moves after the step, so frame f runs at f * 16666 (frame 3 at 49998), and
        // what is fed before a Frame call carries that frame's time.
        g_now += 16666;
    }
    // A snapshot of the current input tables in the record file's own layout, which lets live and
    // played frames be compared byte for byte. It needs no recording to be running.
    static std::vector<uint8_t> Tables() {
        std::vector<uint8_t> frame(IO_RECORD_FRAME_SIZE);
        IO_EncodeRecordFrame(frame.data());
        return frame;
    }
    std::string Path(const char* name) const { return (root / name).string(); }

    // A live session on device 0 and the keyboard, one step per frame:
    // a typed key, a minus (a codeless key, in a frame of its own while the
    // key is held), a click, a drag, a wheel turn.
    static void Feed(int frame) {
        // Key 65 is held over frames 0 and 1. The minus goes down and up inside frame 1, so both
        // of its edges fall in one step. Frame 5 feeds nothing, which leaves it free for a test's
        // own input. The drag moves by 30 across and 10 down in each of frames 7 and 8.
        switch (frame) {
            case 0: IO_QueueKeyEvent(KEY_EVENT_DOWN, 65, 'a'); break;
            case 1:
                IO_QueueKeyEvent(KEY_EVENT_DOWN, 0, '-');
                IO_QueueKeyEvent(KEY_EVENT_UP, 0, '-');
                break;
            case 2: IO_QueueKeyEvent(KEY_EVENT_UP, 65, 'a'); break;
            case 3: Touch_Began(1, 40, 50, 1); break;
            case 4: Touch_Ended(1); break;
            case 6: Touch_Began(2, 100, 100, 1); break;
            case 7: Touch_Moved(2, 130, 110); break;
            case 8: Touch_Moved(2, 160, 120); break;
            case 9: Touch_Ended(2); break;
            case 10: IO_State.wheelAccumulator = 1.0f; break;
            default: break;
        }
    }
};

// Frames 0 to 11: the last input Feed gives is the wheel turn in frame 10, so one idle frame
// follows it.
constexpr int kSessionFrames = 12;

TEST_F(InputRecording, ARecordedSessionPlaysBackToTheSameTablesFrameForFrame) {
    StartWith("-record " + Path("session.rec"));
    std::vector<std::vector<uint8_t>> live;
    std::vector<std::pair<int32_t, int32_t>> positions;
    bool codeless = false;
    for (int f = 0; f < kSessionFrames; ++f) {
        Feed(f);
        Frame();
        live.push_back(Tables());
        // Kept apart from the tables so that playback is also checked against the device state
        // that games read, not just against its encoded form.
        positions.emplace_back(IO_State.deviceX[0], IO_State.deviceY[0]);
        codeless = codeless || IO_State.codelessPressed;
    }
    // Shows that the minus really arrived as a codeless key; without this, the zero reserved bytes
    // checked below would prove nothing.
    ASSERT_TRUE(codeless);
    // Read while the recording is still open, so each frame must have reached the file by the end
    // of its own step.
    EXPECT_EQ(std::filesystem::file_size(Path("session.rec")), static_cast<uintmax_t>(kSessionFrames * IO_RECORD_FRAME_SIZE));
    // The codeless-key flags are not recorded: the reserved bytes stay 0.
    const std::string file = Get(root / "session.rec");
    for (int f = 0; f < kSessionFrames; ++f)
        EXPECT_EQ(file.substr(static_cast<size_t>(f) * IO_RECORD_FRAME_SIZE + IO_REC_RESERVED, 8), std::string(8, '\0'))
            << "frame " << f;

    // Playback replaces live input: what is fed now is not seen.
    StartWith("-playback " + Path("session.rec"));
    for (int f = 0; f < kSessionFrames; ++f) {
        // Key 66 is in no recorded frame, so if live input leaked through, the tables would differ
        // from the first frame on.
        IO_QueueKeyEvent(KEY_EVENT_DOWN, 66, 'b');
        Frame();
        EXPECT_EQ(Tables(), live[f]) << "frame " << f;
        EXPECT_EQ(std::make_pair(IO_State.deviceX[0], IO_State.deviceY[0]), positions[f]) << "frame " << f;
        // The three flags are added up as integers, so the sum is 0 exactly when all of them are
        // 0.
        EXPECT_EQ(IO_State.codelessPressed + IO_State.codelessReleased + IO_State.codelessHeld, 0) << "frame " << f;
    }
    // Exhausted: held stays held, no new edges, live input stays off.
    const std::vector<uint8_t> last = Tables();
    // A thirteenth step, one more than the file holds.
    Frame();
    EXPECT_FALSE(IO_KeyDown(66));
    EXPECT_EQ(IO_State.keyPressed[65] + IO_State.keyReleased[65], 0);
    EXPECT_EQ(std::memcmp(Tables().data() + IO_REC_KEYS_HELD, last.data() + IO_REC_KEYS_HELD, IO_KEY_COUNT), 0);
    // The message after the check is evaluated on failure alone, so front() is never called on an
    // empty list.
    EXPECT_TRUE(g_lines.empty()) << g_lines.front();
}

TEST_F(InputRecording, WithBothOptionsOnlyPlaybackHappensAndEachKeepsItsOwnFile) {
    // A one-frame playback file holding key 70 held.
    std::vector<uint8_t> frame(IO_RECORD_FRAME_SIZE, 0);
    // All other bytes are zero, so key 70 can only come from this file.
    frame[IO_REC_KEYS_HELD + 70] = 1;
    Put(root / "play.rec", std::string(frame.begin(), frame.end()));
    StartWith("-playback " + Path("play.rec") + " -record " + Path("new.rec"));
    Frame();
    EXPECT_TRUE(IO_KeyDown(70));
    EXPECT_FALSE(Exists(root / "new.rec"));
    // Still one frame long: nothing was appended to the file being played.
    EXPECT_EQ(Get(root / "play.rec").size(), static_cast<size_t>(IO_RECORD_FRAME_SIZE));
}

TEST_F(InputRecording, DamagedPlaybackFilesReadSafelyWithOneMessage) {
    // Writes a 32-bit value with its lowest byte first, as the frame layout has it: 300 is 0x12C
    // and becomes 2C 01 00 00.
    auto word = [](std::vector<uint8_t>& f, int32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::vector<uint8_t> bad(IO_RECORD_FRAME_SIZE, 0);
    // Every text slot filled (no terminator), with one code point outside Unicode.
    for (int32_t i = 0; i <= IO_TEXT_MAX; ++i) word(bad, IO_REC_TEXT + 4 * i, 'x');
    // One past the last Unicode code point, 0x10FFFF. This slot is dropped while the text after it
    // is kept.
    word(bad, IO_REC_TEXT + 4 * 3, 0x110000);
    // A surrogate, which is no character by itself; it has to read back as 0.
    word(bad, IO_REC_LAST_CHAR, 0xD800);
    word(bad, IO_REC_LAST_KEY, static_cast<uint32_t>(-1));  // keys outside the tables come back as recorded
    word(bad, IO_REC_CURRENT_KEY, 300);
    for (int32_t i = 0; i < 8; ++i) bad[static_cast<size_t>(IO_REC_RESERVED + i)] = 0xff;  // ignored
    word(bad, IO_REC_LAST_BUTTON, 9);
    // Four bytes on is the entry of device 1. As a signed number this value is the lowest there
    // is, so a check against an upper limit alone would let it through.
    word(bad, IO_REC_CURRENT_BUTTON + 4, 0x80000000u);
    // A held flag other than 0 or 1; playback has to bring it down to 1.
    bad[IO_REC_KEYS_HELD + 65] = 0xff;
    word(bad, IO_REC_MOUSE_X, 77);

    struct Case {
        const char* name;
        size_t bytes;           // of the file: whole frames of `bad`, plus a tail
        int framesRead;
        bool message;
    } cases[] = {
        {"whole", IO_RECORD_FRAME_SIZE, 1, false},
        {"odd tail", IO_RECORD_FRAME_SIZE + 100, 1, true},
        {"shorter than a frame", 4000, 0, true},
        {"empty", 0, 0, false},
    };
    // The options are parsed again for each case, so each file is opened by a newly started input
    // layer.
    for (const Case& c : cases) {
        g_lines.clear();
        std::string bytes;
        while (bytes.size() < c.bytes) bytes.append(bad.begin(), bad.end());
        // Whole copies are appended until there is enough, then cut to size: a frame plus 100
        // bytes takes two copies, and a size of 0 takes none.
        bytes.resize(c.bytes);
        Put(root / "bad.rec", bytes);
        StartWith("-playback " + Path("bad.rec"));
        // More steps than any of the files has frames. The message must not repeat in the later
        // ones, and the values of the one good frame must outlast them.
        for (int f = 0; f < 3; ++f) Frame();
        EXPECT_EQ(Count("is damaged"), c.message ? 1 : 0) << c.name;
        // Without a whole frame nothing may be applied, not even the part of a frame that was
        // there.
        if (c.framesRead == 0) {
            EXPECT_FALSE(IO_KeyDown(65)) << c.name;
            continue;
        }
        const std::string text = IO_GetKeyboardString();
        // Slots 0 to 1023 are kept and slot 3 among them is dropped, which leaves 1023 characters.
        EXPECT_EQ(text, std::string(IO_TEXT_MAX - 1, 'x')) << c.name;  // cut at 1024, one dropped
        EXPECT_EQ(IO_GetLastChar(), 0u) << c.name;
        EXPECT_EQ(IO_GetLastKey(), -1) << c.name;
        EXPECT_EQ(IO_GetCurrentKey(), 300) << c.name;
        EXPECT_EQ(IO_State.codelessPressed + IO_State.codelessReleased + IO_State.codelessHeld, 0) << c.name;
        EXPECT_EQ(IO_GetMouseLastButton(0), 0) << c.name;
        EXPECT_EQ(IO_GetMouseButton(1), 0) << c.name;
        EXPECT_EQ(IO_State.keyDown[65], 1) << c.name;
        EXPECT_EQ(IO_State.deviceX[0], 77) << c.name;
    }
}

TEST_F(InputRecording, AMissingPlaybackFileKeepsLiveInputOff) {
    StartWith("-playback " + Path("nothing.rec"));
    // A file that cannot be opened must not make the game fall back to live keys, so this press
    // has to go unseen.
    IO_QueueKeyEvent(KEY_EVENT_DOWN, 65, 'a');
    Frame();
    EXPECT_FALSE(IO_KeyDown(65));
    EXPECT_EQ(Count("Unable to open input playback file"), 1);
}

// A played stroke sets the last key in its down frame only: a game that
// consumes the press (-1) does not get it back from the frames after it,
// while the last character follows the key's up frame too.
TEST_F(InputRecording, APlayedStrokeSetsTheLastKeyOnceSoAConsumedPressStaysConsumed) {
    // Builds one frame with last key 65 and the given character. edgeAt is the offset of the
    // pressed or released table in which key 65 is marked; -1 marks no edge.
    auto frame = [](int32_t edgeAt, uint32_t character) {
        std::vector<uint8_t> f(IO_RECORD_FRAME_SIZE, 0);
        for (int i = 0; i < 4; ++i) {
            f[static_cast<size_t>(IO_REC_LAST_CHAR + i)] = static_cast<uint8_t>(character >> (8 * i));
            f[static_cast<size_t>(IO_REC_LAST_KEY + i)] = static_cast<uint8_t>(65u >> (8 * i));
        }
        if (edgeAt >= 0) f[static_cast<size_t>(edgeAt + 65)] = 1;
        return std::string(f.begin(), f.end());
    };
    // Down, up (its character again), then nothing: the record keeps 65.
    Put(root / "stroke.rec", frame(IO_REC_KEYS_PRESSED, 'a') + frame(IO_REC_KEYS_RELEASED, 'A') + frame(-1, 'a'));
    StartWith("-playback " + Path("stroke.rec"));
    Frame();
    EXPECT_EQ(IO_GetLastKey(), 65);
    // The game consumes the press. The next two frames still carry 65 as their last key, so a
    // playback that copied it each frame would bring it back.
    IO_SetLastKey(-1);
    Frame();
    EXPECT_EQ(IO_GetLastKey(), -1);
    EXPECT_EQ(IO_GetLastChar(), static_cast<uint32_t>('A'));
    Frame();
    EXPECT_EQ(IO_GetLastKey(), -1);
    // The third frame carries 'a' but has no edge for the key, so the 'A' of the up frame stays.
    EXPECT_EQ(IO_GetLastChar(), static_cast<uint32_t>('A'));
}

// ---------------------------------------------------------------------------
// The script recorder

TEST_F(InputRecording, RecorderFlagsRoundTripToTheSameTablesAndRandomDraws) {
    // Expected number of values per frame for a set of flags. Flag 1 gives 21 for device 0, flag 2
    // gives ten times that for ten devices, and 7 gives 983, which is 773 more than flag 2 alone.
    struct Case {
        int32_t flags;
        int32_t values;
    } cases[] = {{1, 21}, {7, 983}, {2, 210}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        g_lines.clear();
        IO_Init();
        Touch_Reset();
        EXPECT_EQ(InputRecorder_FrameValues(c.flags), c.values);
        Call("input_recording_start", {N(c.flags)});
        std::vector<std::vector<uint8_t>> live;
        std::vector<std::array<uint8_t, 3>> liveCodeless;
        std::vector<uint32_t> draws;
        for (int f = 0; f < kSessionFrames; ++f) {
            Feed(f);
            // Keys outside the tables: a view's code point, a game's -1.
            if (f == 5) {
                const uint32_t view[] = {0x1F600};
                IO_SetKeyboardTextFromView(view, 1);
            }
            // Set before the step, so that frame 8 is recorded with it.
            if (f == 8) IO_SetLastKey(-1);
            Frame();
            live.push_back(Tables());
            // Kept beside the tables because the encoded frame leaves these flags out, while this
            // recorder does store them with flag 4.
            liveCodeless.push_back({IO_State.codelessPressed, IO_State.codelessReleased, IO_State.codelessHeld});
            // One draw per frame, after the step. Playback must draw at the same points, since one
            // draw more or less would shift all that follow.
            draws.push_back(Random_Next());
        }
        Call("input_recording_save", {S("rec/session.bin")});
        // The saved file: the header, then the frames.
        const std::string packed = Get(save / "rec" / "session.bin");
        std::vector<uint8_t> plain(1 << 20);
        // Holds the room available on the way in and the real size on the way out. The largest
        // case needs 90 + 4 * 983 * 12 = 47274 bytes, well within the buffer.
        uLongf plainSize = plain.size();
        ASSERT_EQ(uncompress(plain.data(), &plainSize, reinterpret_cast<const Bytef*>(packed.data()), packed.size()), Z_OK);
        // 88 bytes are the 22 header words and 2 the text; each value takes 4 bytes. With flag 1
        // that makes 90 + 4 * 21 * 12 = 1098.
        EXPECT_EQ(plainSize, 88u + 2u + 4u * c.values * kSessionFrames);

        IO_Init();
        Touch_Reset();
        // Moves the generator away from where the recording began, so the draws below can match
        // only if playback restores the saved state.
        Random_SetSeed(12345);
        Call("input_recording_play", {S("rec/session.bin")});
        EXPECT_TRUE(Logged("Found input playback of 12 frames"));
        for (int f = 0; f < kSessionFrames; ++f) {
            Frame();
            const std::vector<uint8_t> now = Tables();
            // The recorded devices and (with flag 4) the keyboard tables.
            const int devices = (c.flags & 2) ? 10 : 1;
            for (int d = 0; d < devices; ++d) {
                EXPECT_EQ(std::memcmp(now.data() + IO_REC_BUTTONS_HELD + 5 * d, live[f].data() + IO_REC_BUTTONS_HELD + 5 * d, 5), 0) << f;
                EXPECT_EQ(std::memcmp(now.data() + IO_REC_BUTTONS_PRESSED + 5 * d, live[f].data() + IO_REC_BUTTONS_PRESSED + 5 * d, 5), 0) << f;
                EXPECT_EQ(std::memcmp(now.data() + IO_REC_BUTTONS_RELEASED + 5 * d, live[f].data() + IO_REC_BUTTONS_RELEASED + 5 * d, 5), 0) << f;
            }
            EXPECT_EQ(now[IO_REC_WHEEL_UP], live[f][IO_REC_WHEEL_UP]) << f;
            EXPECT_EQ(std::memcmp(now.data() + IO_REC_MOUSE_X, live[f].data() + IO_REC_MOUSE_X, 8), 0) << f;
            if (c.flags & 4) {
                // One run of 776 bytes from the last key on, so this check relies on the order of
                // the fields in the frame layout.
                EXPECT_EQ(std::memcmp(now.data() + IO_REC_LAST_KEY, live[f].data() + IO_REC_LAST_KEY, 8 + 3 * 256), 0) << f;
                const std::array<uint8_t, 3> codeless = {IO_State.codelessPressed, IO_State.codelessReleased,
                                                         IO_State.codelessHeld};
                EXPECT_EQ(codeless, liveCodeless[f]) << f;
            }
            EXPECT_EQ(Random_Next(), draws[f]) << f;
        }
        EXPECT_TRUE(PendingSystemEvents().empty());
        // The end: one event, and live input takes over again.
        Frame();
        EXPECT_TRUE(Logged("Ending playback as we have reached the end of the buffer"));
        EXPECT_EQ(PendingSystemEvents(), std::vector<std::string>{"ReplayPlaybackStopped"});
        Touch_Began(9, 10, 10, 1);
        Frame();
        Frame();
        EXPECT_TRUE(IO_ButtonDown(1, 0));
        // The frames after the end must not post the event again.
        EXPECT_EQ(PendingSystemEvents().size(), 1u);
        EXPECT_FALSE(InputRecorder_IsPlayingBack());
        Touch_Ended(9);
        Frame();
        // Drops the pending event; left in place, it would fail the next case's check that no
        // event comes before the end.
        Async_FreeAll();
    }
}

TEST_F(InputRecording, TheRecorderRefusesWhatItCannotDoWithItsMessages) {
    // Saving without a recording.
    Call("input_recording_save", {S("x.bin")});
    EXPECT_EQ(g_lines, std::vector<std::string>{"Unable to find RecordBuffer, can't save recording\n"});
    g_lines.clear();
    Call("input_recording_start", {N(1)});
    Call("input_recording_start", {N(1)});
    // Fails at loading the file, and the running recording must survive the attempt, as the check
    // below confirms.
    Call("input_recording_play", {S("absent.bin")});
    EXPECT_EQ(g_lines, (std::vector<std::string>{"Input already recording, can't record\n",
                                                  "Unable to load file unable to playback input absent.bin\n"}));
    EXPECT_TRUE(InputRecorder_IsRecording());
    // Gives the recording its single frame, which the "1 frames" message later counts.
    Frame();
    Call("input_recording_save", {S("one.bin")});
    g_lines.clear();
    Call("input_recording_play", {S("one.bin")});
    Call("input_recording_start", {N(1)});
    // Called directly, because the refusal to start a second playback is what is wanted here, not
    // another load.
    InputRecorder_StartPlayback();
    EXPECT_EQ(g_lines, (std::vector<std::string>{"Found input playback of 1 frames \n",
                                                  "Input already playing back, can't record\n",
                                                  "Input already playing back\n"}));
}

// A recording's file: the header words, the text and what follows, deflated.
std::string PackRecording(const std::vector<uint32_t>& words, const std::string& tail) {
    // Words go in lowest byte first and the tail goes in raw, so a caller can break one header
    // field and leave the rest valid.
    std::string plain;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) plain += static_cast<char>(w >> (8 * i));
    plain += tail;
    // compressBound gives the largest size the result can have, so compress cannot run out of
    // room; size then drops to the bytes really written.
    std::vector<uint8_t> out(compressBound(plain.size()));
    uLongf size = out.size();
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size());
    return std::string(out.begin(), out.begin() + static_cast<long>(size));
}

TEST_F(InputRecording, ADamagedRecordingRestoresNothingAndDoesNotPlay) {
    // 22 words, 88 bytes. As the cases here and below use them, word 0 is the version, word 2 the
    // generator index, word 20 the number of frames and word 21 the flags.
    std::vector<uint32_t> header(22, 0);
    header[0] = 20817;
    header[21] = 1;  // flags: device 0
    // The short header keeps its first 10 words, 40 of 88 bytes. Its version is right, so the
    // length is what must stop it.
    std::vector<uint32_t> otherVersion = header, badIndex = header, shortHeader(header.begin(), header.begin() + 10);
    otherVersion[0] = 20816;
    badIndex[2] = 16;
    // Each case is valid up to its one fault, so that its own message appears. The text is built
    // with an explicit length of 2 because it contains a zero byte, at which a plain literal would
    // end.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"other version", PackRecording(otherVersion, std::string("\x04\0", 2)), "Version mismatch in input playback 20816 to 20817 \n"},
        {"bad index", PackRecording(badIndex, std::string("\x04\0", 2)), "generator index 16 is outside 0..15"},
        {"short header", PackRecording(shortHeader, ""), "its header is cut short"},
        {"not compressed", "plain bytes, no zlib stream", "Unable to decompress input playback"},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        Put(save / "bad.bin", c.bytes);
        Random_SetSeed(99);
        // Looks at the next draw without using it up: the state is saved, one number drawn, and
        // the state put back. A refused file must leave the generator exactly there.
        const uint32_t expected = [] {
            RandomState state;
            Random_SaveState(&state);
            const uint32_t next = Random_Next();
            Random_RestoreState(&state);
            return next;
        }();
        // Compared after the refusal to show that a buffer made for loading is not left behind.
        const int32_t buffersBefore = Buffer_CountActive(nullptr, nullptr);
        Call("input_recording_play", {S("bad.bin")});
        EXPECT_TRUE(Logged(c.message)) << c.name << ": " << (g_lines.empty() ? "" : g_lines.back());
        EXPECT_FALSE(InputRecorder_IsPlayingBack()) << c.name;
        EXPECT_EQ(Buffer_CountActive(nullptr, nullptr), buffersBefore) << c.name;
        EXPECT_EQ(Random_Next(), expected) << c.name;
        // One step more, to show that no playback is attempted after the refusal.
        Frame();
        EXPECT_FALSE(Logged("PlayBuffer")) << c.name;
    }
}

}  // namespace

namespace {

// Its frames hold no values, so nothing after its text is a frame: the
// playback ends at its first frame instead of playing empty frames forever.
TEST_F(InputRecording, ARecordingThatRecordsNothingEndsAtOnceWhateverFollowsItsText) {
    std::vector<uint32_t> header(22, 0);
    header[0] = 20817;
    // The header claims three frames while its flags stay 0, so the count alone must not keep the
    // playback going.
    header[20] = 3;  // frames
    Put(save / "nothing.bin", PackRecording(header, std::string("\x04\0", 2) + std::string(36, '\x01')));
    g_lines.clear();
    Call("input_recording_play", {S("nothing.bin")});
    // Starting succeeds; the end is found in the first step, not while loading.
    EXPECT_TRUE(InputRecorder_IsPlayingBack());
    Frame();
    EXPECT_TRUE(Logged("Ending playback as we have reached the end of the buffer"));
    EXPECT_FALSE(InputRecorder_IsPlayingBack());
    EXPECT_EQ(PendingSystemEvents(), std::vector<std::string>{"ReplayPlaybackStopped"});
}

TEST_F(InputRecording, ARecordingCutInItsLastFrameEndsBeforeIt) {
    Call("input_recording_start", {N(1)});
    for (int f = 0; f < 3; ++f) {
        // Feed steps 3, 4 and 5: the touch begins, ends, and then nothing happens.
        Feed(f + 3);  // a touch down, then up
        Frame();
    }
    Call("input_recording_save", {S("whole.bin")});
    const std::string packed = Get(save / "whole.bin");
    std::vector<uint8_t> plain(1 << 16);
    uLongf plainSize = plain.size();
    ASSERT_EQ(uncompress(plain.data(), &plainSize, reinterpret_cast<const Bytef*>(packed.data()), packed.size()), Z_OK);
    // With 84 bytes per frame the full size is 90 + 3 * 84 = 342. Cut to 334, it holds two whole
    // frames, up to 258, and 76 bytes of the third.
    plainSize -= 8;  // the last frame loses its wheel values
    std::vector<uint8_t> cut(compressBound(plainSize));
    uLongf cutSize = cut.size();
    ASSERT_EQ(compress(cut.data(), &cutSize, plain.data(), plainSize), Z_OK);
    Put(save / "cut.bin", std::string(cut.begin(), cut.begin() + static_cast<long>(cutSize)));

    IO_Init();
    Touch_Reset();
    g_lines.clear();
    Call("input_recording_play", {S("cut.bin")});
    Frame();
    Frame();
    EXPECT_TRUE(IO_ButtonReleased(1, 0));  // the second frame played
    EXPECT_FALSE(Logged("Ending playback"));
    // The third frame is incomplete, so playback ends here without applying the part that is left.
    Frame();
    EXPECT_TRUE(Logged("Ending playback as we have reached the end of the buffer"));
    EXPECT_EQ(PendingSystemEvents(), std::vector<std::string>{"ReplayPlaybackStopped"});
    EXPECT_FALSE(IO_ButtonDown(1, 0));
}

}  // namespace
