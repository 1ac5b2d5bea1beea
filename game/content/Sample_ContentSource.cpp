// The sample game's content for the data file writer: a game of its own,
// beside the real one in the same program, with its own names and indexes
// (Sample.def) and its own events (the "sample" group).
#include "Game_Content.h"
#include "Pack_Content.h"
#include "Pack_Game.h"
#include "sample/Sample_Assets.h"

#include <cmath>
#include <cstdlib>

namespace sample {

Pack::Content Content() {
    Pack::Content content;
    content.displayName = "Zentrik Sample";
    content.gameSpeed = 60.0f;
#include "Content_Collect.h"
#include "Sample.def"
#include "Content_PassEnd.h"
    return content;
}

namespace {

Pack::SeqChannel Value(int32_t channel, float value) {
    Pack::SeqChannel c;
    c.channel = channel;
    c.value = value;
    return c;
}

// A two-channel real track from (x0, y0) at frame 0 to (x1, y1) at `at`.
Pack::SeqTrack Pair(const char* name, int32_t property, float at, float x0, float y0, float x1, float y1) {
    Pack::SeqTrack t;
    t.type = "RealTrack";
    t.name = name;
    t.subType = property;
    t.keyframes = {{0, 1, false, false, {Value(0, x0), Value(1, y0)}}, {at, 1, false, false, {Value(0, x1), Value(1, y1)}}};
    return t;
}

// The intro sequence, one second at 60 frames a second: the title slides up
// from below the middle and fades in over its first 40 frames while the
// chime plays; its message at frame 59 moves the game on.
Pack::Sequence IntroSequence() {
    constexpr int32_t kPosition = 14, kBlendMultiply = 10;
    Pack::SeqTrack title;
    title.type = "GraphicTrack";
    title.name = "title";
    Pack::SeqChannel sprite;
    sprite.index = spr::s_Title.Index();
    title.keyframes = {{0, 60, false, false, {sprite}}};
    Pack::SeqTrack fade;
    fade.type = "ColourTrack";
    fade.name = "blend_multiply";
    fade.subType = kBlendMultiply;
    Pack::SeqChannel clear, opaque;
    clear.colour = 0x00FFFFFFu;
    opaque.colour = 0xFFFFFFFFu;
    fade.keyframes = {{0, 1, false, false, {clear}}, {40, 1, false, false, {opaque}}};
    title.children = {Pair("position", kPosition, 40, 400, 320, 400, 220), fade};

    Pack::SeqTrack chime;
    chime.type = "AudioTrack";
    chime.name = "chime";
    Pack::SeqChannel sound;
    sound.index = snd::snd_Chime.Index();
    chime.keyframes = {{0, 30, false, false, {sound}}};

    Pack::Sequence intro;
    intro.name = "seq_Intro";
    intro.length = 60;
    intro.playbackSpeed = 60;
    intro.tracks = {title, chime};
    Pack::SeqChannel end;
    end.messages = {"intro_end"};
    intro.messages = {{59, 1, false, false, {end}}};
    return intro;
}

}  // namespace

}  // namespace sample

bool Sample_AddContent(Pack::Game* game, std::string* error) {
    if (!Pack::AddContent(sample::Content(), Pack::RegisteredEvents("sample"), game, error)) return false;
    Game_AddSDFShaders(game);
    // The intro room plays the intro sequence on a layer of its own.
    for (Pack::Room& room : game->rooms) {
        if (room.name != "rm_Intro") continue;
        room.recordVersion = 3;
        room.sequences = {static_cast<int32_t>(game->sequences.size())};
        game->sequences.push_back(sample::IntroSequence());
    }
    return true;
}
