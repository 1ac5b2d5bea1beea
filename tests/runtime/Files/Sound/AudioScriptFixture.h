// A compiled script's audio scene over a writer-made data file: the fixture
// renders through the real mixer into a WAV in a temporary area, on the test
// clock, and reads the data file's audio chunks with the runtime's readers.
#pragma once
#include "runtime/Files/Code/kit_samples/KitSamples.h"
#include "runtime/Files/Sound/AudioTestSupport.h"

#include "Runner/Runner_Form.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace audiotest {

class ScriptSceneFixture : public kit::KitFixture, public filetest::FileAreaDirs {
protected:
    std::string wavPath;
    std::unique_ptr<formtest::ExactImage> image;
    Pack::Game game;

    // Starts the area and the file device writing `wavName`; the game has the
    // default audio group and 440 Hz "snd_tone" in it.
    void StartScene(const char* wavName) {
        KitFixture::SetUp();
        MakeArea();
        wavPath = (root / wavName).string();
        Timing_SetClock(&TestClock);
        setenv("ZENTRIK_AUDIO_DEVICE", ("file:" + wavPath).c_str(), 1);
        g_RunnerOptions.noAudio = false;
        Audio_Quit();
        game.sounds.push_back(WavSound("snd_tone", 0, Tone(440, 0.5, 1.0)));
        game.audioGroups = {{"audiogroup_default"}};
    }
    void TearDown() override {
        Audio_Quit();
        ForgetGameFile();
        Async_FreeAll();
        DS_FreeAll();
        unsetenv("ZENTRIK_AUDIO_DEVICE");
        Timing_SetClock(nullptr);
        RemoveArea();
        KitFixture::TearDown();
    }
    void ForgetGameFile() {
        g_pGameFileBase = g_pGameFileEnd = nullptr;
        g_GameFileSize = 0;
        image.reset();
    }

    // The data file's audio chunks read by the runtime's readers, then start-up.
    void StartAudio() {
        const std::vector<uint8_t> bytes = formtest::Write(game);
        image = std::make_unique<formtest::ExactImage>(bytes);
        g_pGameFileBase = image->data();
        g_pGameFileEnd = image->data() + image->size();
        g_GameFileSize = image->size();
        for (uint32_t tag : {FormLayout::Tag::SOND, FormLayout::Tag::AGRP, FormLayout::Tag::AUDO}) {
            const uint32_t body = formtest::ChunkBody(bytes, tag);
            ASSERT_NE(body, 0u);
            uint8_t* at = image->data() + body;
            const uint32_t size = formtest::ReadU32(bytes, body - 4);
            const bool read = tag == FormLayout::Tag::SOND   ? SOND_Load(at, size)
                              : tag == FormLayout::Tag::AGRP ? AGRP_Load(at, size)
                                                             : AUDO_Load(at, size);
            ASSERT_TRUE(read);
        }
        Audio_InitInterface();
    }
};

}  // namespace audiotest
