// The sprite-sequence probe's game: a sprite of four 32 x 32 frames (red,
// green, blue, yellow) whose sequence of 40 frames, looping at 60 frames a
// second, shows frame 0 on [0, 10), frame 1 stretched to 30 and frame 3 on
// [30, 40); one instance of it in the middle of a 320 x 240 room.
#include "Probe_Content.h"

#include "Pack_Game.h"
#include "Pack_Sprite.h"

void Probe_AddSequence(Pack::Game* game) {
    game->header.displayName = "Zentrik sequence probe";
    game->header.gameSpeed = 60.0f;
    game->header.windowWidth = 320;
    game->header.windowHeight = 240;
    Pack::SpriteSource source;
    source.name = "s_seq_frames";
    for (uint32_t colour : {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu})
        source.frames.push_back(Pack::Image(32, 32, colour));
    const int32_t sprite = Pack::AddSprites(game, {source});
    Pack::Sequence sequence;
    sequence.loopMode = 1;
    sequence.length = 40;
    sequence.playbackSpeed = 60;
    Pack::SeqTrack frames;
    frames.type = "SpriteFramesTrack";
    frames.name = "frames";
    const auto image = [](int32_t index) {
        Pack::SeqChannel c;
        c.index = index;
        return c;
    };
    frames.keyframes = {{0, 10, false, false, {image(0)}}, {10, 1, true, false, {image(1)}},
                        {30, 10, false, false, {image(3)}}};
    sequence.tracks = {frames};
    game->sprites[static_cast<size_t>(sprite)].sequence = {sequence};
    game->objects = {ProbeObject("o_seq_probe", sprite)};
    Pack::Room room;
    room.name = "rm_sequence";
    room.width = 320;
    room.height = 240;
    room.speed = 60;
    room.instances = {ProbePlace(100001, 0, 144, 104)};
    Pack::RoomLayer instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.type = 2;
    instances.instances = {100001};
    room.layers = {instances};
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100001;
}
