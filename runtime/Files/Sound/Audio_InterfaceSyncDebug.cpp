// The sync groups' debug text over the frame, drawn by the debug overlay's
// frame end while its audio sync flag is on: the group count, the debug
// group's queued buffers with the play position, and one line per track.
#include "Debug/Debug_Overlay.h"
#include "Sound/Audio_Interface.h"
#include "qbal/qbal_Ogg.h"

#include <vector>

namespace {

constexpr uint32_t kOutline = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kMarker = 0xFF0000FFu;

// A track line's colour from the group's source state (0 initial, 1 playing,
// 2 paused, 3 stopped) and the track's mute.
uint32_t TrackColour(int32_t state, bool muted) {
    switch (state) {
        case 0: return 0xFF00FFFFu;
        case 2: return 0xFFFF0000u;
        case 3: return 0xFFFF00FFu;
        default: return muted ? 0xFF00FF00u : 0xFF0000FFu;
    }
}

}  // namespace

void Audio_DrawSyncDebug() {
    if (Audio_IsOff()) return;
    const int32_t n = qbal::QBAL_SyncGroupGetDebugTrackCount();
    std::vector<qbal::SyncGroupTrackInfo> tracks(n > 0 ? static_cast<size_t>(n) : 0);
    qbal::SyncGroupDebugInfo info;
    info.tracks = tracks.empty() ? nullptr : tracks.data();
    info.trackCount = n > 0 ? n : 0;
    if (qbal::QBAL_SyncGroupGetDebugInfo(&info) == 1) {
        DebugText_DrawOutlined(kOutline, kWhite, 10.0f, 100.0f, "Audio Sync Count %d", info.groupCount);
        return;
    }
    DebugText_DrawOutlined(kOutline, kWhite, 10.0f, 100.0f, "Audio Sync Count %d Debug %d, %d channels, %d fails",
                           info.groupCount, info.groupId, info.trackCount, info.restartCount);
    const float h = DebugText_LineHeight();
    const float barY = 100.0f + 2.0f * h;
    if (info.buffersQueued > 0) {
        DebugDraw_Quad(kWhite, 10.0f, barY, 100.0f, h);
        DebugDraw_Quad(kMarker, 10.0f + 100.0f * info.bufferProgress, barY, 1.0f, h);
        for (int32_t i = 1; i < info.buffersQueued; ++i)
            DebugDraw_Quad(kWhite, 10.0f + 105.0f * static_cast<float>(i), barY, 100.0f, h);
    }
    DebugText_DrawOutlined(kOutline, kWhite, 10.0f, barY, "%d buffers queued", info.buffersQueued);
    const int32_t lines = info.trackCount < static_cast<int32_t>(tracks.size()) ? info.trackCount
                                                                                : static_cast<int32_t>(tracks.size());
    float y = 100.0f + 4.0f * h;
    for (int32_t i = 0; i < lines; ++i, y += h) {
        const qbal::SyncGroupTrackInfo& t = tracks[static_cast<size_t>(i)];
        DebugText_DrawOutlined(kOutline, TrackColour(info.sourceState, t.muted != 0), 10.0f, y,
                               "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", t.trackIndex,
                               t.soundName, static_cast<long long>(t.totalSamples), t.channels, t.sampleRate,
                               static_cast<long long>(t.syncLength), static_cast<long long>(info.syncPosition));
    }
}
