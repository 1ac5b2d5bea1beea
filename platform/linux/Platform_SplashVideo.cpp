// The splash video of the launch sequence: the file chosen by the display's
// aspect ratio, long side and orientation, played full-window through the
// video player's stream until it ends or device 0 is touched. It plays before
// the runner (and so the mixer) has started: its pictures are shown, its
// sound is not.
#include "Platform_SplashVideo.h"

#include "Platform_Shell.h"

#include "Base/Debug_Console.h"
#include "IO/IO_Touch.h"
#include "IO/iPad/VideoStream.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Run/Run_StartUp.h"
#include "Timing.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// State shared by the start, tick and stop functions. Start creates the stream and rewinds the
// clock, each tick polls the stream and reuses the picture buffer, and stop releases both. A tick
// that returns false frees nothing, so the stream and buffer stay held until stop runs.
struct SplashVideo {
    std::unique_ptr<VideoStream> stream;
    std::vector<uint8_t> picture;
    int64_t startedAt = -1;  // the time base reading its clock started from
};
SplashVideo s_video;

}  // namespace

std::string SplashVideoPath(const char* resources, int32_t width, int32_t height) {
    // The format strings below add their own slash, so trailing ones are trimmed here; a root of
    // "/" alone is kept.
    std::string root = resources != nullptr ? resources : "";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const int32_t longSide = std::max(width, height), shortSide = std::min(width, height);
    const char* orientation = height > width ? "portrait" : "landscape";
    // A zero short side gives ratio 0, which matches no aspect and so falls through to 19.5x9.
    const double ratio = shortSide > 0 ? static_cast<double>(longSide) / static_cast<double>(shortSide) : 0.0;
    // The tolerance admits panels that are not exact: 1366x768 is about 1.7786 and still counts as
    // 16:9 (1.7778).
    auto near = [ratio](double value) { return std::fabs(ratio - value) < 0.01; };
    const char* aspect = "19.5x9";
    const char* folder = nullptr;
    const char* size = nullptr;
    if (near(4.0 / 3.0)) {
        aspect = "4x3";
    } else if (near(1.4316546762589928)) {
        aspect = "4.3x3";
    } else if (near(16.0 / 9.0)) {
        aspect = "16x9";
        // Tested from the largest down, so the first threshold reached wins: 2560x1440 fails 3840,
        // passes 2208 and gives 16x9/2560_2208/16x9_landscape_2560.mp4.
        if (longSide >= 5120) folder = "5120_and_higher", size = "5120";
        else if (longSide >= 3840) folder = "4096_3840", size = "4096";
        else if (longSide >= 2208) folder = "2560_2208", size = "2560";
        else folder = "1920_1366_1334_1136", size = "1920";
    } else if (near(1.6)) {
        aspect = "16x10";
        if (longSide >= 2304) folder = "2880_2560_2304", size = "2880";
        else folder = "1440_1280", size = "1440";
    }
    char path[2048];
    // Only 16x9 and 16x10 set a size folder; the other aspects have one file per orientation.
    if (folder == nullptr)
        std::snprintf(path, sizeof path, "%s/games/%s/%s/%s_%s.mp4", root.c_str(), "h265", aspect, aspect, orientation);
    else
        std::snprintf(path, sizeof path, "%s/games/%s/%s/%s/%s_%s_%s.mp4", root.c_str(), "h265", aspect, folder, aspect,
                      orientation, size);
    return path;
}

std::string GetSplashVideoPath(const char* resources) {
    return SplashVideoPath(resources != nullptr ? resources : GetAppBundlePath(), DisplayWidth, DisplayHeight);
}

bool SplashVideo_Start(const char* resources) {
    const std::string path = GetSplashVideoPath(resources);
    // Checked before anything is stored, so a missing or unreadable file leaves the current state
    // as it was.
    if (access(path.c_str(), R_OK) != 0) return false;
    LogConsole.Output("Found video splash directory - enabling flow\n");
    s_video.stream = std::make_unique<VideoStream>(path.c_str());
    s_video.startedAt = -1;
    return true;
}

bool SplashVideo_Tick() {
    VideoStream* stream = s_video.stream.get();
    if (stream == nullptr || g_TouchDeviceBinding[0] != nullptr) return false;
    switch (stream->ProbeState()) {
        case VideoStream::kProbing:
            // Still returns true, so probing does not count as the end of the video.
            DrawSplashPicture(nullptr, 0, 0);  // black until the first picture
            return true;
        case VideoStream::kProbeFailed: return false;
        case VideoStream::kProbeReady: break;
    }
    if (!stream->HasVideo() || stream->Failed(nullptr)) return false;
    // The clock starts at the first tick with a ready stream, not at start, so time spent probing
    // does not skip the opening pictures.
    if (s_video.startedAt < 0) s_video.startedAt = Timing_Time();
    const int64_t position = Timing_Time() - s_video.startedAt;
    if (stream->AtEnd(position)) return false;
    // Four bytes per pixel, so 1920x1080 needs 8,294,400; widening before the multiplication keeps
    // large sizes from overflowing int.
    s_video.picture.resize(static_cast<size_t>(stream->Width()) * static_cast<size_t>(stream->Height()) * 4);
    // When no new picture is due nothing is drawn, yet the video goes on.
    if (stream->CopyDue(position, s_video.picture.data(), static_cast<int64_t>(s_video.picture.size())))
        DrawSplashPicture(s_video.picture.data(), stream->Width(), stream->Height());
    return true;
}

void SplashVideo_Stop() {
    s_video.stream.reset();
    // Assigning a fresh vector gives the memory back, where clear() would keep the capacity.
    s_video.picture = std::vector<uint8_t>();
    FreeSplashPicture();
}
