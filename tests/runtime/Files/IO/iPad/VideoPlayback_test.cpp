// Video playback of clips made at test time, with the engine's clock moved
// by the test and the sound mixed into a WAV file by the real mixer: start
// and end events, pictures read back as pixels through video_draw's surface,
// each picture copied once, looping, pausing, seeking, files that cannot be
// played posting nothing until the player is closed, and names reaching only
// files of the game's folders, looked up from the bundle's root first. The
// decoder alone: pictures of small and odd sizes, packed, with nothing
// written past them.
#include "runtime/Files/Sound/AudioTestSupport.h"

#include "HttpTestServer.h"
#include "Pack_Video.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_MainArray.h"
#include "Base/Debug_Console.h"
#include "IO/iPad/VideoDecoder.h"
#include "IO/iPad/VideoPlayback.h"
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

using audiotest::AdvanceMs;

std::vector<std::string> s_log;

struct RGB {
    int r, g, b;
};
RGB Of(uint32_t colour) { return {static_cast<int>(colour >> 16 & 255), static_cast<int>(colour >> 8 & 255), static_cast<int>(colour & 255)}; }
bool Near(const uint8_t* p, uint32_t colour, int tolerance = 24) {
    const RGB c = Of(colour);
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance &&
           p[3] == 255;
}

class VideoPlayer : public audiotest::AudioGame {
protected:
    void SetUp() override {
        AudioGame::SetUp();
        ASSERT_TRUE(Start(Pack::Game{}));
        s_log.clear();
        ConsoleOutputHook = [](const char* text) { s_log.emplace_back(text); };
        // Red then blue, a second each at 10 pictures a second, with a 440 Hz
        // tone, in the bundle's games/ folder.
        m_clip = (games / "colours.mp4").string();
        ASSERT_TRUE(Pack::WriteVideoClip(m_clip, Pack::ColourClip({0xff0000, 0x0000ff}, 10, 440.0)));
    }
    void TearDown() override {
        Video_Shutdown();
        Video_SetLoop(false);
        Video_SetVolume(1.0);
        ConsoleOutputHook = nullptr;
        AudioGame::TearDown();
    }
    // One frame: the clock moves a 60th of a second, then the player's and
    // the mixer's updates run.
    void Frame() {
        AdvanceMs(1000.0 / 60.0);
        Video_Update();
        Audio_Update();
    }
    // Frames until the video left state 1 (the probe runs on its own thread).
    void UntilOpened() {
        for (int i = 0; i < 2000 && Video_GetState() == 1; ++i) {
            Frame();
            if (Video_GetState() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Frames until the video started or the player gave up on the file.
    void UntilStartedOrFailed() {
        for (int i = 0; i < 2000 && Video_GetState() == 1 && !Logged("Error attempting to play media"); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A file that cannot be played: logged, then nothing is posted and the
    // player stays opening (status -2) until closed, which posts one end.
    void ExpectUnplayableUntilClosed() {
        UntilStartedOrFailed();
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(Video_GetState(), 1);
        EXPECT_EQ(Video_GetStatus(), -2);
        EXPECT_TRUE(Events().empty());
        int failures = 0;
        for (const std::string& line : s_log) failures += line.find("Error attempting to play media") != std::string::npos;
        EXPECT_EQ(failures, 1);
        Video_Close();
        EXPECT_EQ(Video_GetState(), 0);
        EXPECT_EQ(Events(), std::vector<std::string>{"video_end"});
    }
    // The "type" of each posted Social event, in order.
    std::vector<std::string> Events() {
        std::vector<std::string> types;
        for (const audiotest::PostedEvent& e : audiotest::PendingEvents(70)) types.push_back(audiotest::MapText(e.map, "type"));
        return types;
    }
    bool Logged(const std::string& text) {
        for (const std::string& line : s_log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<uint8_t> Picture() {
        std::vector<uint8_t> rgba(static_cast<size_t>(Video_GetWidth() * Video_GetHeight() * 4));
        if (!Video_Draw(rgba.data(), static_cast<int64_t>(rgba.size()))) rgba.clear();
        return rgba;
    }

    std::string m_clip;
};

TEST_F(VideoPlayer, AClipStartsShowsItsPicturesByTheClockPlaysItsSoundAndEndsTwice) {
    Video_Open(m_clip.c_str());
    EXPECT_EQ(Video_GetState(), 1);
    EXPECT_EQ(Video_GetStatus(), -2);
    UntilOpened();
    ASSERT_EQ(Video_GetState(), 2);
    EXPECT_EQ(Video_GetStatus(), 0);
    EXPECT_EQ(Events(), std::vector<std::string>{"video_start"});
    EXPECT_TRUE(Logged("Ready to play, adding output to item"));
    EXPECT_EQ(Video_GetWidth(), 32);
    EXPECT_EQ(Video_GetHeight(), 24);
    EXPECT_NEAR(Video_GetDuration(), 2000.0, 120.0);

    std::vector<uint8_t> picture = Picture();
    ASSERT_EQ(picture.size(), 32u * 24 * 4);
    EXPECT_TRUE(Near(&picture[(12 * 32 + 16) * 4], 0xff0000));
    // A buffer too small for the picture is left alone.
    uint8_t small[16] = {};
    EXPECT_FALSE(Video_Draw(small, sizeof small));
    EXPECT_EQ(small[0], 0);

    for (int i = 0; i < 81; ++i) Frame();  // 1.35 s
    EXPECT_NEAR(Video_GetPosition(), 1350.0, 20.0);
    picture = Picture();
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(Near(&picture[0], 0x0000ff));
    EXPECT_TRUE(Near(&picture[(23 * 32 + 31) * 4], 0x0000ff));

    for (int i = 0; i < 60 && Video_GetState() != 0; ++i) Frame();
    EXPECT_EQ(Video_GetState(), 0);
    EXPECT_EQ(Video_GetStatus(), -2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"video_start", "video_end", "video_end"}));
    EXPECT_EQ(Video_GetWidth(), 0);

    // The tone reached the mixer's output.
    const audiotest::Render render = Finish();
    ASSERT_GT(render.Frames(), 0);
    // The sound starts once the probe is done: half a second from its onset.
    int64_t onset = 0;
    while (onset < render.Frames() && std::fabs(render.At(onset, 0)) < 0.05f) ++onset;
    ASSERT_LT(onset + render.rate / 2, render.Frames());
    const std::vector<float> left = render.Channel(0, onset + render.rate / 10, onset + render.rate / 2);
    EXPECT_GT(audiotest::Rms(left), 0.1);
    EXPECT_NEAR(audiotest::Frequency(left, render.rate), 440.0, 5.0);
}

TEST_F(VideoPlayer, LoopingPlaysOnWithoutAnEndAndPauseResumeAndSeekMoveTheClock) {
    Video_SetLoop(true);
    EXPECT_TRUE(Video_IsLooping());
    Video_Open(m_clip.c_str());
    UntilOpened();
    ASSERT_EQ(Video_GetState(), 2);
    for (int i = 0; i < 60 * 5; ++i) Frame();  // two and a half times through
    EXPECT_EQ(Video_GetState(), 2);
    EXPECT_EQ(Events(), std::vector<std::string>{"video_start"});
    EXPECT_LT(Video_GetPosition(), 2000.0);

    Video_Pause();
    EXPECT_EQ(Video_GetState(), 3);
    const double paused = Video_GetPosition();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Video_GetPosition(), paused);
    Video_Resume();
    EXPECT_EQ(Video_GetState(), 2);
    Frame();
    EXPECT_NEAR(Video_GetPosition(), paused + 1000.0 / 60.0, 1.0);

    Video_SeekTo(1500);
    EXPECT_NEAR(Video_GetPosition(), 1500.0, 1.0);
    std::vector<uint8_t> picture = Picture();
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(Near(&picture[0], 0x0000ff));
    Video_SeekTo(200);
    picture = Picture();
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(Near(&picture[0], 0xff0000));

    // A second open is refused while one is open.
    Video_Open(m_clip.c_str());
    EXPECT_TRUE(Logged("Please close video player before attempting to play a new one current status 2"));
    Video_Close();
    EXPECT_EQ(Video_GetState(), 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"video_start", "video_end"}));
    EXPECT_EQ(Video_GetDuration(), 0.0);
    EXPECT_EQ(Video_GetPosition(), 0.0);
}

TEST_F(VideoPlayer, AFileThatCannotBePlayedPostsNothingUntilThePlayerIsClosed) {
    const std::string damaged = (save / "damaged.mp4").string();
    std::ofstream(damaged, std::ios::binary) << std::string(4096, '\x17');
    const std::string truncated = (save / "truncated.mp4").string();
    {
        std::ifstream in(m_clip, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 64);
    }
    for (const std::string& path : {(save / "missing.mp4").string(), damaged, truncated}) {
        SCOPED_TRACE(path);
        Async_FreeAll();
        s_log.clear();
        Video_Open(path.c_str());
        UntilStartedOrFailed();
        EXPECT_TRUE(Logged("Error attempting to play media"));
        EXPECT_EQ(Logged("Error reaching video resource"), path.find("missing") != std::string::npos);
        // Still open: a second open is refused with the opening state.
        Video_Open(m_clip.c_str());
        EXPECT_TRUE(Logged("Please close video player before attempting to play a new one current status 1"));
        ExpectUnplayableUntilClosed();
    }
}

// Names that lead outside the game's folders or to a hidden file or folder
// in them, and addresses of any kind, end as a file that cannot be played,
// though each would reach a playable clip or a private file.
TEST_F(VideoPlayer, NamesLeadingOutsideTheGamesFoldersAndAddressesEndAsUnplayable) {
    const std::string outside = (root / "outside.mp4").string();
    Pack::VideoClip green = Pack::ColourClip({0x00ff00}, 10, 0);
    green.faststart = true;
    ASSERT_TRUE(Pack::WriteVideoClip(outside, green));
    const std::string secret = (root / "secret.txt").string();
    Put(secret, "private");
    std::filesystem::create_symlink(outside, save / "link.mp4");
    std::filesystem::create_symlink(outside, games / "bundled.mp4");
    // Playable clips in hidden folders and files of the game's folder (a
    // game file in a home folder has ".ssh" there).
    std::filesystem::create_directories(games / ".ssh");
    std::filesystem::copy_file(m_clip, games / ".ssh" / "id_rsa");
    std::filesystem::copy_file(m_clip, games / ".hidden.mp4");
    // A loopback server with a playable clip: no address is fetched.
    setenv("no_proxy", "*", 1);
    httptest::Server server;
    server.Put("/clip.mp4", Get(outside));
    const std::string rows[] = {
        server.Url("/clip.mp4"),                         // an http address
        "https://127.0.0.1:" + std::to_string(server.Port()) + "/clip.mp4",  // an https one
        "concat:" + m_clip + "|" + secret,               // a clip's header, then a private file
        "subfile:,,start,0,end,0,,:" + outside,          // a window onto any file
        "file:" + outside,                               // a file address outside the folders
        "FILE:" + m_clip,                                // any file address, even inside
        outside,                                         // a path outside the folders
        "../outside.mp4",                                // a relative name climbing out of the bundle
        "data:video/mp4;base64,AAAAIGZ0eXBpc29t",        // inline data
        "pipe:0",                                        // standard input
        "tcp://127.0.0.1:9/",                            // a raw connection
        "link.mp4",                                      // a link out of the save area
        "bundled.mp4",                                   // a link out of the bundle
        ".ssh/id_rsa",                                   // a hidden folder of the game's folder
        ".hidden.mp4",                                   // a hidden file there
        "clips/../.ssh/id_rsa",                          // the same, reached through another folder
        (games / ".ssh" / "id_rsa").string(),            // the same, by its full path
    };
    for (const std::string& name : rows) {
        SCOPED_TRACE(name);
        Async_FreeAll();
        s_log.clear();
        Video_Open(name.c_str());
        UntilStartedOrFailed();
        EXPECT_TRUE(Logged("Error reaching video resource"));
        ExpectUnplayableUntilClosed();
        Async_FreeAll();
    }
    EXPECT_TRUE(server.Requests().empty());
}

// A clip named as the game names it, from the bundle's root or the game's
// folder, or by its full path in the bundle or the save area, plays; a clip
// only in the save area is not found by its bare name.
TEST_F(VideoPlayer, ClipsAreFoundFromTheBundlesRootTheGamesFolderOrByTheirFullPath) {
    std::filesystem::copy_file(m_clip, save / "saved.mp4");
    int id = -1;
    ASSERT_TRUE(FindFunctionId("video_open", &id));
    const std::string rows[] = {"colours.mp4", "games/colours.mp4", m_clip,
                                (save / "saved.mp4").string()};
    for (const std::string& name : rows) {
        SCOPED_TRACE(name);
        Async_FreeAll();
        RValue result, argument;
        RValue_SetUndefined(&result);
        RValue_InitString(&argument, name.c_str());
        g_BuiltinFunctions[id].m_function(result, nullptr, nullptr, 1, &argument);
        RValue_Free(&argument);
        RValue_Free(&result);
        UntilOpened();
        ASSERT_EQ(Video_GetState(), 2);
        EXPECT_EQ(Events(), std::vector<std::string>{"video_start"});
        const std::vector<uint8_t> picture = Picture();
        ASSERT_FALSE(picture.empty());
        EXPECT_TRUE(Near(&picture[0], 0xff0000));
        Video_Close();
    }
    Async_FreeAll();
    s_log.clear();
    Video_Open("saved.mp4");
    EXPECT_TRUE(Logged("Error reaching video resource"));
    ExpectUnplayableUntilClosed();
}

// Each picture is copied once: between two pictures of a clip of 10 a
// second, frames of 25 ms get no new one and the buffer stays as it was; a
// seek makes the picture due new again.
TEST_F(VideoPlayer, VideoDrawCopiesEachPictureOnce) {
    Video_Open(m_clip.c_str());
    UntilOpened();
    ASSERT_EQ(Video_GetState(), 2);
    std::vector<uint8_t> rgba(32u * 24 * 4, 0x17);
    std::vector<bool> copied;
    for (int frame = 0; frame < 9; ++frame) {
        if (frame > 0) AdvanceMs(25);
        Video_Update();
        const bool got = Video_Draw(rgba.data(), static_cast<int64_t>(rgba.size()));
        copied.push_back(got);
        if (got) {
            EXPECT_TRUE(Near(&rgba[0], 0xff0000)) << frame;
        } else {
            EXPECT_EQ(rgba[0], 0x17) << frame;
            EXPECT_EQ(rgba.back(), 0x17) << frame;
        }
        std::fill(rgba.begin(), rgba.end(), 0x17);
    }
    EXPECT_EQ(copied, (std::vector<bool>{true, false, false, false, true, false, false, false, true}));
    Video_SeekTo(Video_GetPosition());
    EXPECT_TRUE(Video_Draw(rgba.data(), static_cast<int64_t>(rgba.size())));
    EXPECT_FALSE(Video_Draw(rgba.data(), static_cast<int64_t>(rgba.size())));
}

TEST_F(VideoPlayer, VideoDrawHandsTheGameASurfaceWithThePicture) {
    ASSERT_TRUE(gltest::EnsureDevice());
    gltest::ResetDevice(320, 240);
    int id = -1;
    ASSERT_TRUE(FindFunctionId("video_draw", &id));
    const BuiltinFunction videoDraw = g_BuiltinFunctions[id].m_function;
    auto draw = [&](double* status, int32_t* surface) {
        RValue result;
        RValue_SetUndefined(&result);
        videoDraw(result, nullptr, nullptr, 0, nullptr);
        RValueArray* array = KindOf(result) == KIND_ARRAY ? result.pArray : nullptr;
        ASSERT_NE(array, nullptr);
        ASSERT_EQ(array->m_length, 3);
        *status = array->m_pArray[0].val;
        *surface = array->m_pArray[1].v32;
        EXPECT_EQ(array->m_pArray[2].v32, -1);
        RValue_Free(&result);
    };
    double status = 0;
    int32_t surface = 0;
    draw(&status, &surface);
    EXPECT_EQ(status, -2);  // before an open
    EXPECT_EQ(surface, -1);

    Video_Open(m_clip.c_str());
    UntilOpened();
    draw(&status, &surface);
    EXPECT_EQ(status, 0);
    ASSERT_GE(surface, 0);
    const int32_t buffer = Buffer_Create(32 * 24 * 4, 0, 1);
    Buffer_Get(buffer)->Seek(0, 0);
    Buffer_Get(buffer)->GetSurface(surface);
    const uint8_t* pixels = Buffer_Get(buffer)->m_pData;
    EXPECT_TRUE(Near(&pixels[0], 0xff0000));
    EXPECT_TRUE(Near(&pixels[(23 * 32 + 31) * 4], 0xff0000));
    for (int i = 0; i < 72; ++i) Frame();
    int32_t again = -1;
    draw(&status, &again);
    EXPECT_EQ(again, surface);  // the same surface, now with the blue picture
    // A read writes at the buffer's position, as buffer_get_surface seeks first.
    Buffer_Get(buffer)->Seek(0, 0);
    Buffer_Get(buffer)->GetSurface(surface);
    const uint8_t* blue = &Buffer_Get(buffer)->m_pData[(12 * 32 + 16) * 4];
    EXPECT_TRUE(Near(blue, 0x0000ff)) << int(blue[0]) << " " << int(blue[1]) << " " << int(blue[2]) << " " << int(blue[3]) << " at " << Video_GetPosition();
    Buffer_Delete(buffer);

    Video_Close();
    draw(&status, &surface);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(surface, -1);
}

// The scaler writes a row or more past the rows it is given on some sizes
// (8 x 8 among them). Each picture lands in a record with spare capacity
// after its bytes, marked: the mark stays, and the picture is packed row
// after row (red on the left, blue on the right, in every row; the encoder
// blurs the colour of the last columns of an odd width).
TEST(VideoDecoderPictures, SmallAndOddSizesArePackedAndNothingIsWrittenPastThem) {
    constexpr size_t kGuard = 4096;
    constexpr uint8_t kMark = 0xA5;
    const struct {
        int32_t width, height;
    } sizes[] = {{8, 8}, {17, 9}, {1, 1}, {1, 2}, {17, 10}, {30, 2}, {16, 8}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Pack::VideoClip clip;
        clip.width = size.width;
        clip.height = size.height;
        clip.pictures = 3;
        clip.paint = [](int32_t, Pack::Image& picture) {
            for (int32_t y = 0; y < picture.height; ++y)
                for (int32_t x = 0; x < picture.width; ++x) {
                    uint8_t* p = picture.At(x, y);
                    const bool left = x < (picture.width + 1) / 2;
                    p[0] = left ? 255 : 0;
                    p[2] = left ? 0 : 255;
                }
        };
        const std::vector<uint8_t> bytes = Pack::EncodeVideoClip(clip);
        ASSERT_FALSE(bytes.empty());
        VideoSource source;
        source.fd = memfd_create("clip", MFD_CLOEXEC);
        ASSERT_GE(source.fd, 0);
        ASSERT_EQ(write(source.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ASSERT_EQ(lseek(source.fd, 0, SEEK_SET), 0);
        std::string error;
        std::unique_ptr<VideoDecoder> decoder(VideoDecoder::Open(std::move(source), &error));
        ASSERT_NE(decoder, nullptr) << error;
        ASSERT_EQ(decoder->Width(), size.width);
        ASSERT_EQ(decoder->Height(), size.height);
        const size_t bytesOfPicture = static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4;
        VideoPicture picture;
        picture.rgba.assign(bytesOfPicture + kGuard, kMark);
        picture.rgba.resize(bytesOfPicture);
        const uint8_t* const block = picture.rgba.data();
        VideoSound sound;
        int32_t pictures = 0;
        for (int32_t step = 0; step < 64; ++step) {
            const VideoDecoder::Step got = decoder->Next(&picture, &sound, &error);
            ASSERT_NE(got, VideoDecoder::kFailed) << error;
            if (got == VideoDecoder::kEnd) break;
            if (got != VideoDecoder::kPicture) continue;
            ++pictures;
            ASSERT_EQ(picture.rgba.size(), bytesOfPicture);
            ASSERT_EQ(picture.rgba.data(), block);  // the same block, so the mark is still behind it
            size_t changed = 0;
            for (size_t i = 0; i < kGuard; ++i) changed += block[bytesOfPicture + i] != kMark;
            EXPECT_EQ(changed, 0u) << "bytes written past the picture";
            if (size.width < 4) continue;  // the encoder's colour of so few columns is far off
            for (int32_t y = 0; y < size.height; ++y) {
                const uint8_t* row = block + static_cast<size_t>(y) * size.width * 4;
                EXPECT_TRUE(Near(row, 0xff0000, 64)) << "row " << y;
                EXPECT_TRUE(Near(row + size.width * 3 / 4 * 4, 0x0000ff, 64)) << "row " << y;
            }
        }
        EXPECT_GT(pictures, 0);  // a picture that repeats the last may be coded as none
    }
}

}  // namespace
