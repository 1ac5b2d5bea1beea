// The game of the audio-group fuzz target and its seed writer: group 1
// declares three sounds, one for each way a group's sound is prepared (a WAV
// image, an Ogg decoded whole on load, an Ogg kept compressed and decoded as
// it plays); the data given is what the group's file holds.
#pragma once
#include "Pack_Game.h"

#include <cstdint>
#include <vector>

namespace fuzz {

inline Pack::Game AudioGroupGame(const std::vector<uint8_t>& wav, const std::vector<uint8_t>& ogg) {
    Pack::Game game;
    game.audioGroups = {{"audiogroup_default"}, {"ag_fuzz"}};
    const struct {
        const char* name;
        uint32_t kind;
        bool ogg;
    } sounds[] = {{"snd_wav", Pack::Sound::kWav, false},
                  {"snd_onload", Pack::Sound::kOggOnLoad, true},
                  {"snd_packed", Pack::Sound::kOggDecoded, true}};
    for (const auto& s : sounds) {
        Pack::Sound sound;
        sound.name = s.name;
        sound.kind = s.kind;
        sound.group = 1;
        sound.data = s.ogg ? ogg : wav;
        game.sounds.push_back(sound);
    }
    return game;
}

}  // namespace fuzz
