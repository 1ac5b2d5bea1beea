// The music files' place, which the build gives as ZENTRIK_MUSIC_DIR.
#include "Audio_Content.h"

namespace music {

std::string OggFile(const TrackInfo& track) { return std::string(ZENTRIK_MUSIC_DIR) + "/" + track.name + ".ogg"; }

}  // namespace music
