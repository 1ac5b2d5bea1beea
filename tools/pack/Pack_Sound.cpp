// Streamed sounds' Ogg files, written beside the data file.
#include "Pack_Game.h"

namespace Pack {

std::vector<StreamFile> StreamFiles(const Game& game) {
    std::vector<StreamFile> files;
    for (const Sound& sound : game.sounds)
        if (sound.present && sound.kind == 100 && !sound.fileName.empty() && !sound.data.empty())
            files.push_back({sound.fileName, sound.data});
    return files;
}

}  // namespace Pack
