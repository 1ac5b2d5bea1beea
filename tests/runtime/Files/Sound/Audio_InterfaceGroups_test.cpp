// Sound assets and audio groups from writer-made files: the declared sounds,
// groups and names, the asset look-ups, group loads on their thread with the
// load event, unloads that wait for the group's voices, damaged group files
// and damaged chunks.
#include "runtime/Files/Sound/AudioTestSupport.h"

#include "Tags/TagManager.h"

using namespace audiotest;

namespace {

// Ids are positions in this list, and the tests below use them as bare numbers: 0 and 3 are the
// two snd_beep sounds, 1 the placeholder, 2 snd_music, 4 the stream. Add new sounds at the end;
// one put in the middle shifts every later id.
Pack::Game SoundGame() {
    Pack::Game game;
    game.sounds.push_back(WavSound("snd_beep", 0, Tone(440, 0.5, 1.0)));
    Pack::Sound placeholder;
    placeholder.present = false;
    game.sounds.push_back(placeholder);
    game.sounds.push_back(WavSound("snd_music", 1, Tone(220, 0.5, 0.5)));
    // The same name as sound 0 but a tenth of its length, so a look-up by name has two candidates
    // to choose between.
    game.sounds.push_back(WavSound("snd_beep", 0, Tone(880, 0.5, 0.1)));
    // No group is set here, yet the first test expects id 4 among the sounds of group 0, so that
    // is where an unset group lands.
    Pack::Sound streamed;
    streamed.name = "snd_stream";
    streamed.kind = 100;
    streamed.fileName = "music.ogg";
    game.sounds.push_back(streamed);
    // Group 2 is declared without any sound pointing at it, which gives the empty-group test its
    // case.
    game.audioGroups = {{"audiogroup_default"}, {"music"}, {"empty"}};
    return game;
}

class AudioGroups : public AudioGame {
protected:
    int32_t Play(int32_t sound) {
        SoundPlayParams params;
        params.sound = sound;
        return Audio_PlaySound(params);
    }
    // Updates until the group has loaded (its thread is done), at most a few seconds.
    bool WaitLoaded(int32_t group) {
        // Each pass runs a frame first, then sleeps a real millisecond if the group is still not
        // loaded, which gives the loading thread time to work. A load that never finishes ends the
        // loop after 2000 passes.
        for (int i = 0; i < 2000 && !Audio_IsGroupLoaded(group); ++i) {
            Frames(1);
            if (!Audio_IsGroupLoaded(group)) usleep(1000);
        }
        // Asked once more after the loop, so running out of passes shows up as false instead of a
        // hang.
        return Audio_IsGroupLoaded(group);
    }
};

TEST_F(AudioGroups, SoundsGroupsAndNamesAreDeclaredFromTheChunks) {
    ASSERT_TRUE(Start(SoundGame())) << Error();
    EXPECT_STREQ(Audio_GetSoundName(0), "snd_beep");
    // The placeholder takes a slot: named "unused", kind 102, no group.
    EXPECT_STREQ(Audio_GetSoundName(1), "unused");
    EXPECT_EQ(Audio_GetSoundType(1), 0);
    EXPECT_EQ(Audio_GetSoundGroup(1), -1);
    EXPECT_EQ(Audio_GetSoundType(4), 1);
    // Five sounds give ids 0 to 4, so 5 is the first id past the end and answers -1, not type 0.
    EXPECT_EQ(Audio_GetSoundType(5), -1);
    // Two sounds of one name: the first declared keeps it.
    EXPECT_EQ(Audio_FindSoundByName("snd_beep"), 0);
    EXPECT_EQ(Audio_FindSoundByName("snd_none"), -1);
    EXPECT_STREQ(Audio_GetSoundName(100000), "<undefined>");
    EXPECT_STREQ(Audio_GetSoundName(-1), "<undefined>");
    EXPECT_STREQ(Audio_GetGroupName(1), "music");
    EXPECT_STREQ(Audio_GetGroupName(3), "<undefined>");
    // Sound 1 is missing from the list because the placeholder belongs to group -1.
    EXPECT_EQ(Audio_GetGroupSounds(0), (std::vector<int32_t>{0, 3, 4}));
    EXPECT_EQ(Audio_GetGroupSounds(1), (std::vector<int32_t>{2}));
    EXPECT_TRUE(Audio_GetGroupSounds(2).empty());
    // Sound names reach the asset look-ups.
    int type = -1;
    // The look-up returns the sound's id and writes the asset type through the pointer; sounds are
    // type 2.
    EXPECT_EQ(Asset_FindByName("snd_music", &type), 2);
    EXPECT_EQ(type, 2);
    EXPECT_STREQ(Asset_GetName(2, 2), "snd_music");
    // The asset look-up answers null here, unlike Audio_GetSoundName, which gives a printable
    // "<undefined>".
    EXPECT_EQ(Asset_GetName(7, 2), nullptr);
    std::vector<int32_t> ids;
    Asset_CollectIds(2, &ids);
    // The placeholder's id is collected too, although no group lists it.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Group 0 was prepared at start-up; group 1 has no buffer before its load.
    EXPECT_NEAR(Audio_GetSoundLength(0), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(2), -1.0f);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Play(1), -1);
    EXPECT_EQ(Play(2), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: Audio group for unused (-1) is not loaded\n"
              "Error: Audio group for snd_music (1) is not loaded\n");
}

TEST_F(AudioGroups, AGroupLoadsOnItsThreadIsReportedOnceAndUnloadsAfterItsVoice) {
    ASSERT_TRUE(Start(SoundGame())) << Error();
    // Group 0 is loaded since start-up, so a second load is refused while its progress stays at
    // 100.
    EXPECT_FALSE(Audio_LoadGroup(0));
    EXPECT_TRUE(Audio_IsGroupLoaded(0));
    EXPECT_EQ(Audio_GetGroupLoadProgress(0), 100.0);
    EXPECT_FALSE(Audio_LoadGroup(3));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Audio_LoadGroup(-1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "audio_group_load() -> Group '<undefined>' is not unloaded\n");
    EXPECT_FALSE(Audio_UnloadGroup(0));

    testing::internal::CaptureStdout();
    ASSERT_TRUE(Audio_LoadGroup(1));
    EXPECT_FALSE(Audio_LoadGroup(1));  // loading already
    ASSERT_TRUE(WaitLoaded(1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Audio group 1 -> Loading...\nAudio group 1 -> Loaded\n");
    EXPECT_EQ(Audio_GetGroupLoadProgress(1), 100.0);
    // The pending events are not used up by reading them: the counts further down go from 1 to 2
    // across the two loads.
    std::vector<PostedEvent> loads = PendingEvents(72);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(MapText(loads[0].map, "type"), "audiogroup_load");
    EXPECT_EQ(MapNumber(loads[0].map, "group_id"), 1.0);
    EXPECT_NEAR(Audio_GetSoundLength(2), 0.5, 1e-6);

    const int32_t voice = Play(2);
    ASSERT_GE(voice, 400001);
    // One frame lets the voice get going, so the unload meets a voice that is really in use.
    Frames(1);
    // The unload is accepted at once but finishes later: it soft-stops the voice and keeps the
    // group's data until that voice has ended. A second request in between is refused.
    ASSERT_TRUE(Audio_UnloadGroup(1));
    EXPECT_FALSE(Audio_UnloadGroup(1));
    EXPECT_FALSE(Audio_IsPlaying(voice));  // soft-stopped at once
    // After two frames the group no longer counts as loaded, yet its data is still there; the
    // third frame releases it. Freeing earlier would take samples away from a voice that may still
    // read them.
    Frames(2);
    EXPECT_FALSE(Audio_IsGroupLoaded(1));
    const qbal::SoundAsset* music = qbal::Audio().sounds[0][2];
    EXPECT_NE(music->data, nullptr);  // the voice has not ended yet
    Frames(1);
    EXPECT_EQ(qbal::AudioGroup_Find(1)->state, 0);
    // Nothing keeps pointing into the freed file.
    EXPECT_EQ(music->data, nullptr);
    EXPECT_EQ(music->compressedData, nullptr);
    EXPECT_EQ(music->mixerBuffer, -1);
    // Still the one event of the first load: unloading posts no event 72.
    EXPECT_EQ(PendingEvents(72).size(), 1u);

    // Loaded again from its file, with a second event.
    ASSERT_TRUE(Audio_LoadGroup(1));
    ASSERT_TRUE(WaitLoaded(1));
    EXPECT_EQ(PendingEvents(72).size(), 2u);
    EXPECT_GE(Play(2), 400001);
}

TEST_F(AudioGroups, DamagedGroupFilesAnswerFalseWithOneMessageAndTheGameRunsOn) {
    const Pack::Game game = SoundGame();
    ASSERT_TRUE(Start(game)) << Error();
    std::vector<uint8_t> good;
    Pack::WriteAudioGroupFile(game, 1, &good);
    // The u32 at offset 20 is the file position of the first entry, and that entry begins with its
    // size. It is read from the good file, so the lambda below can hold it by value.
    const uint32_t entry = formtest::ReadU32(good, 20);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string message;
    };
    // In these files the tag is at 8, the chunk size at 12, the entry count at 16 and the first
    // entry offset at 20. The message prints the tag as a little-endian number: "AUDO" is 4f445541
    // and the swapped "ODUA" is 4155444f. A cut to 14 bytes ends inside the size field, which is
    // then reported as 0. The count 0x40000000 times 4 bytes wraps to 0 in 32 bits, so a bounds
    // check has to allow for overflow.
    const Case cases[] = {
        {"wrong tag", [](std::vector<uint8_t>& f) { std::memcpy(&f[8], "ODUA", 4); },
         "Format error loading audiogroup1.dat, id=4155444f, size="},
        {"zero chunk size", [](std::vector<uint8_t>& f) { formtest::WriteU32(f, 12, 0); },
         "Format error loading audiogroup1.dat, id=4f445541, size=00000000"},
        {"shorter than its header", [](std::vector<uint8_t>& f) { f.resize(14); },
         "Format error loading audiogroup1.dat, id=4f445541, size=00000000"},
        {"count past the end", [](std::vector<uint8_t>& f) { formtest::WriteU32(f, 16, 0x40000000); },
         "Format error loading audiogroup1.dat"},
        {"entry offset past the end",
         [](std::vector<uint8_t>& f) { formtest::WriteU32(f, 20, static_cast<uint32_t>(f.size()) + 100); },
         "Format error loading audiogroup1.dat"},
        {"entry size past the end", [entry](std::vector<uint8_t>& f) { formtest::WriteU32(f, entry, 0xFFFFFFF0u); },
         "Format error loading audiogroup1.dat"},
        {"truncated entry", [](std::vector<uint8_t>& f) { f.resize(f.size() - 10); },
         "Format error loading audiogroup1.dat"},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the faults don't add up.
        std::vector<uint8_t> file = good;
        c.damage(file);
        Put(games / "audiogroup1.dat", std::string(file.begin(), file.end()));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Audio_LoadGroup(1)) << c.what;
        // The frame runs while output is still captured, so a message printed late would also be
        // counted.
        Frames(1);
        const std::string out = testing::internal::GetCapturedStdout();
        // A match at position 0 means the output starts with the message; the rest of the line is
        // left open.
        EXPECT_EQ(out.rfind(c.message, 0), 0u) << c.what << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what << ": " << out;
        // The group must be back at state 0, or the next case's load would be refused for the
        // wrong reason.
        EXPECT_EQ(qbal::AudioGroup_Find(1)->state, 0) << c.what;
    }
    std::filesystem::remove(games / "audiogroup1.dat");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Audio_LoadGroup(1));
    // A missing file has its own message, apart from the format errors.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load audiogroup1.dat\n");
    EXPECT_TRUE(PendingEvents(72).empty());
    // The good file still loads afterwards.
    Put(games / "audiogroup1.dat", std::string(good.begin(), good.end()));
    EXPECT_TRUE(Audio_LoadGroup(1));
}

TEST_F(AudioGroups, AGroupWithoutSoundsReadsItsFileButStaysUnloaded) {
    ASSERT_TRUE(Start(SoundGame())) << Error();
    // True here only says that the load was started. With no sounds in it the group never becomes
    // loaded, its progress stays 0 and no event is posted.
    EXPECT_TRUE(Audio_LoadGroup(2));
    Frames(2);
    EXPECT_FALSE(Audio_IsGroupLoaded(2));
    EXPECT_EQ(Audio_GetGroupLoadProgress(2), 0.0);
    EXPECT_TRUE(PendingEvents(72).empty());
}

TEST_F(AudioGroups, ChunkOffsetsOutsideTheFileFailTheLoadWithOneMessage) {
    const std::vector<uint8_t> good = formtest::Write(SoundGame());
    // The text in what labels the case and must also occur in the load's error.
    struct Case {
        uint32_t tag;
        const char* what;
        std::function<void(std::vector<uint8_t>&, uint32_t body)> damage;
    };
    // A chunk body starts with its count, followed by a table of offsets from body + 4 on. An
    // offset of size - 8 still lies inside the file, but the record it points to runs past the
    // end. The audio group case changes the second offset, at body + 8, to exactly the file size,
    // the first position outside.
    const Case cases[] = {
        {FormLayout::Tag::SOND, "sound record",
         [](std::vector<uint8_t>& f, uint32_t body) { formtest::WriteU32(f, body + 4, static_cast<uint32_t>(f.size()) - 8); }},
        {FormLayout::Tag::SOND, "sound count",
         [](std::vector<uint8_t>& f, uint32_t body) { formtest::WriteU32(f, body, 0x10000000); }},
        {FormLayout::Tag::SOND, "sound name",
         [](std::vector<uint8_t>& f, uint32_t body) {
             // Follows the first table offset to the sound record and overwrites its first word,
             // the name's offset.
             formtest::WriteU32(f, formtest::ReadU32(f, body + 4), static_cast<uint32_t>(f.size()) + 4);
         }},
        {FormLayout::Tag::AGRP, "audio group",
         [](std::vector<uint8_t>& f, uint32_t body) { formtest::WriteU32(f, body + 8, static_cast<uint32_t>(f.size())); }},
        {FormLayout::Tag::AUDO, "audio entry data",
         [](std::vector<uint8_t>& f, uint32_t body) {
             // The first word of an audio entry is its length; this value is just below the
             // largest signed 32-bit number.
             formtest::WriteU32(f, formtest::ReadU32(f, body + 4), 0x7FFFFFF0u);
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        const uint32_t body = formtest::ChunkBody(file, c.tag);
        // A body of 0 means the chunk was not found, and the damage would then hit the file's
        // start.
        ASSERT_NE(body, 0u) << c.what;
        c.damage(file, body);
        // Without this, an error left by the case before could satisfy the check below.
        GameFile_ClearError();
        EXPECT_FALSE(Load(file)) << c.what;
        EXPECT_NE(Error().find(c.what), std::string::npos) << c.what << ": " << Error();
        Form_ForgetImage();
        Audio_Quit();
    }
}

}  // namespace

// Under a fixed clock a load takes one whole frame: the second frame after its
// start waits for its thread, so the load is complete, and its event posted,
// at that frame in every run.
TEST_F(AudioGroups, AwaitedLoadsCompleteAtTheSecondFrameAfterTheirStart) {
    Pack::Game game = SoundGame();
    // Eight sounds of 20 seconds give the thread real work, so the test doesn't pass merely
    // because the load is tiny.
    for (int i = 0; i < 8; ++i) game.sounds.push_back(WavSound("snd_long" + std::to_string(i), 1, Tone(330, 0.5, 20.0)));
    ASSERT_TRUE(Start(game)) << Error();
    // The destructor switches waiting off even when an ASSERT leaves the test early, so later
    // tests don't inherit it.
    struct Awaiting {
        Awaiting() { Audio_AwaitGroupLoads(true); }
        ~Awaiting() { Audio_AwaitGroupLoads(false); }
    } awaiting;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Audio_LoadGroup(1));
    Frames(1);
    // Not loaded after one frame, however fast the thread was.
    EXPECT_FALSE(Audio_IsGroupLoaded(1));
    Frames(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Audio group 1 -> Loading...\nAudio group 1 -> Loaded\n");
    EXPECT_TRUE(Audio_IsGroupLoaded(1));
    EXPECT_EQ(PendingEvents(72).size(), 1u);
}
