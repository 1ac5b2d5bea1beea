// Video clips written with libavcodec's own encoders: MPEG-4 part 2 pictures
// in an MP4 file, with an optional AAC sine tone. The game's splash clips are
// made this way at pack time, and the tests' clips at test time.
#pragma once
#include "Pack_Image.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Pack {

struct VideoClip {
    int32_t width = 32, height = 24, fps = 10;  // any size from 1 x 1 (colour is halved, rounded up)
    // The pictures: `pictures` of them, each drawn by paint(index, picture)
    // into an opaque black image of the clip's size; without paint, one
    // picture of each colour of `colours` (0xRRGGBB) in turn.
    int32_t pictures = 0;
    std::function<void(int32_t index, Image& picture)> paint;
    std::vector<uint32_t> colours;
    double toneHz = 0;       // 0: no sound track
    bool faststart = false;  // the index before the pictures (read in one pass, as a stream is)
};

// Writes the clip to the file; false when any step fails.
bool WriteVideoClip(const std::string& path, const VideoClip& clip);
// The clip's file image, made through a temporary file; empty when a step
// fails.
std::vector<uint8_t> EncodeVideoClip(const VideoClip& clip);
// A clip of picturesEach pictures of each colour in turn.
VideoClip ColourClip(std::initializer_list<uint32_t> colours, int32_t picturesEach, double toneHz);

}  // namespace Pack
