// The debug probe's game: one room with the probe object and two stereo
// tones (a low one on the left channel over a quieter fifth on the right,
// and a high one) as WAV sounds.
#include "Probe_Content.h"

#include "Pack_Wav.h"

#include <cmath>

namespace {

Pack::Sound StereoTone(const char* name, double left, double right) {
    constexpr uint32_t kRate = 48000, kFrames = kRate / 2;
    Pack::Sound sound;
    sound.name = name;
    sound.kind = Pack::Sound::kWav;
    sound.fileName = std::string(name) + ".wav";
    sound.data = Pack::WavHeader(kFrames, 2, kRate);
    const double step = 2.0 * M_PI / kRate;
    for (uint32_t i = 0; i < kFrames; ++i) {
        Pack::AppendWavSample(sound.data, static_cast<float>(0.8 * std::sin(step * left * i)));
        Pack::AppendWavSample(sound.data, static_cast<float>(0.3 * std::sin(step * right * i)));
    }
    return sound;
}

}  // namespace

void Probe_AddDebug(Pack::Game* game) {
    game->header.displayName = "Zentrik debug probe";
    game->header.gameSpeed = 60.0f;
    game->objects = {ProbeObject("o_debug_probe")};
    game->sounds = {StereoTone("snd_probe_low", 220, 330), StereoTone("snd_probe_high", 880, 1320)};
    Pack::Room room;
    room.name = room.caption = "rm_debug_probe";
    room.width = 640;
    room.height = 480;
    room.speed = 60;
    room.instances = {ProbePlace(100001, 0, 0, 0)};
    Pack::RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = 2;
    layer.instances = {100001};
    room.layers = {layer};
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100001;
}
