// What the content source's sound entries (Sounds.def) use: the effects made
// by code, the music tracks' table and the Ogg file the build made of each.
#pragma once
#include "Audio_Effects.h"
#include "Music_Tracks.h"

#include <string>

namespace music {
// The path of a track's Ogg Vorbis file in the build folder.
std::string OggFile(const TrackInfo& track);
}  // namespace music
