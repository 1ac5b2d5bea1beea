// Fuzz target: any bytes as an audio group's file ("audiogroup1.dat" in the
// bundle) of a game whose group 1 declares three sounds, one for each way a
// group's sound is prepared (FuzzAudioGroupGame.h), with audio on the null
// device. The group loads as audio_group_load loads it, on its thread; once
// loaded, each of its sounds starts playing, then the group unloads and its
// data is freed. A damaged file is refused whole; a load and an unload each
// end within a second or two; nothing may point into the file's block after
// it is freed.
#include "FuzzAudioGroupGame.h"
#include "FuzzSupport.h"

#include "Base/Run_Async.h"
#include "Runner/Runner_Form.h"
#include "Sound/Audio_Interface.h"
#include "qbal/qbal_System.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

uint8_t* s_image = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietRuntime();
    fuzz::TempArea("audiogroup");
    setenv("ZENTRIK_AUDIO_DEVICE", "null", 1);
    std::vector<uint8_t> image;
    std::string error;
    if (!Pack::WriteGameFile(fuzz::AudioGroupGame({}, {}), &image, &error)) std::abort();
    // The tables point into the image: it stays for the whole run.
    s_image = static_cast<uint8_t*>(std::malloc(image.size()));
    std::memcpy(s_image, image.data(), image.size());
    const auto size = static_cast<uint32_t>(image.size());
    if (!LoadGameHeader(s_image, size) || !LoadGameChunks(s_image, size)) std::abort();
    Audio_InitInterface();
    if (Audio_GetGroupSounds(1).size() != 3) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    if (!fuzz::PutFile(fuzz::g_area / "bundle" / "audiogroup1.dat", data, size)) std::abort();
    if (Audio_LoadGroup(1)) {
        for (int i = 0; i < 2000 && !Audio_IsGroupLoaded(1); ++i) {
            Audio_Update();
            if (!Audio_IsGroupLoaded(1)) usleep(1000);
        }
        if (!Audio_IsGroupLoaded(1)) std::abort();
        for (int32_t sound : Audio_GetGroupSounds(1)) {
            SoundPlayParams params;
            params.sound = sound;
            params.loop = true;
            Audio_PlaySound(params);
        }
        Audio_Update();
        if (!Audio_UnloadGroup(1)) std::abort();
        // The voices stop softly, in the mixer's next passes.
        for (int i = 0; i < 2000 && qbal::AudioGroup_Find(1)->state != 0; ++i) {
            Audio_Update();
            if (qbal::AudioGroup_Find(1)->state != 0) usleep(500);
        }
        if (qbal::AudioGroup_Find(1)->state != 0) std::abort();
        for (const qbal::SoundAsset* sound : qbal::Audio().sounds[0])
            if (sound != nullptr && (sound->data != nullptr || sound->compressedData != nullptr)) std::abort();
    }
    Audio_Update();
    HandleAsync();
    return 0;
}
