// The sequence probe's game: a sprite of four 32 x 32 frames (red, green,
// blue, yellow) whose sequence of 40 frames, looping at 60 frames a second,
// shows frame 0 on [0, 10), frame 1 stretched to 30 and frame 3 on [30, 40);
// one instance of it in the middle of a 320 x 240 room. Beside it a sequence
// element plays "seq_probe" at one frame a step: a white box moving right
// from (20, 20) by 2 pixels a frame, tinted red; a yellow one turned by 45
// degrees and scaled by 2 at (270, 30); a nested sequence drawing a green
// box at (200, 40); a text track at (20, 140) twice the size; wrapped text
// clipped to its frame at (130, 150); an instance track whose blue follower moves right from (240, 150) and hides
// from frame 30; a clip mask that shows a magenta box only inside a 16 x 16 mask at (4, 224); a
// nine-slice sprite scaled by 4 at (48, 64) whose border keeps its 4 pixels; and a nested sequence
// with an origin whose top-level and grouped boxes line up at x 250.
#include "Probe_Content.h"

#include "Pack_Game.h"
#include "Pack_Sprite.h"

namespace {

Pack::SeqKeyframe Key(float frame, float length, Pack::SeqChannel channel) {
    return {frame, length, false, false, {std::move(channel)}};
}
Pack::SeqChannel Index(int32_t index) {
    Pack::SeqChannel c;
    c.index = index;
    return c;
}
// A real track of two channels: (x0, y0) at frame 0, (x1, y1) at `at`.
Pack::SeqTrack Pair(const char* name, int32_t property, float at, float x0, float y0, float x1, float y1) {
    Pack::SeqTrack t;
    t.type = "RealTrack";
    t.name = name;
    t.subType = property;
    const auto value = [](int32_t channel, float v) {
        Pack::SeqChannel c;
        c.channel = channel;
        c.value = v;
        return c;
    };
    t.keyframes = {{0, 1, false, false, {value(0, x0), value(1, y0)}}, {at, 1, false, false, {value(0, x1), value(1, y1)}}};
    return t;
}
Pack::SeqTrack Tint(uint32_t colour) {
    Pack::SeqTrack t;
    t.type = "ColourTrack";
    t.name = "blend_multiply";
    t.subType = 10;
    Pack::SeqChannel c;
    c.colour = colour;
    t.keyframes = {Key(0, 60, c)};
    t.keyframes[0].stretch = true;
    return t;
}

// "seq_probe" (0) and the nested "seq_inner" (1); the follower object is
// the game's second object.
void AddSequenceElement(Pack::Game* game) {
    Pack::SpriteSource white, blue;
    white.name = "s_seq_white";
    white.frames.push_back(Pack::Image(16, 16, 0xFFFFFFFFu));
    blue.name = "s_seq_blue";
    blue.frames.push_back(Pack::Image(16, 16, 0xFFFF0000u));
    const int32_t whiteSprite = Pack::AddSprites(game, {white});
    const int32_t blueSprite = Pack::AddSprites(game, {blue});
    game->objects.push_back(ProbeObject("o_seq_follower", blueSprite));

    Pack::SeqTrack box;
    box.type = "GraphicTrack";
    box.name = "box";
    box.keyframes = {Key(0, 60, Index(whiteSprite))};
    box.children = {Pair("position", 14, 40, 20, 20, 100, 20), Tint(0xFF0000FFu)};

    // Turned by 45 degrees about its corner, twice the size, yellow.
    Pack::SeqTrack spinner;
    spinner.type = "GraphicTrack";
    spinner.name = "spinner";
    spinner.keyframes = {Key(0, 60, Index(whiteSprite))};
    Pack::SeqTrack turn = Pair("rotation", 8, 1, 45, 0, 45, 0);
    spinner.children = {Pair("position", 14, 1, 270, 30, 270, 30), Pair("scale", 15, 1, 2, 2, 2, 2), turn,
                        Tint(0xFF00FFFFu)};

    Pack::SeqTrack nested;
    nested.type = "SequenceTrack";
    nested.name = "inner";
    nested.keyframes = {Key(0, 60, Index(1))};
    nested.children = {Pair("position", 14, 1, 200, 40, 200, 40)};

    Pack::SeqTrack text;
    text.type = "TextTrack";
    text.name = "label";
    Pack::SeqChannel words;
    words.text = "SEQ";
    text.keyframes = {Key(0, 60, words)};
    text.children = {Pair("position", 14, 1, 20, 140, 20, 140), Pair("scale", 15, 1, 2, 2, 2, 2)};

    // Wrapped text in a frame of 60 x 36 at (130, 150): one word a line,
    // the font's glyphs sit about 20 pixels below the line's top, so the
    // first line shows, the second is cut at the frame's foot and the rest
    // are clipped away.
    Pack::SeqTrack wrapped;
    wrapped.type = "TextTrack";
    wrapped.name = "wrapped";
    Pack::SeqChannel lines;
    lines.text = "SEQ SEQ SEQ SEQ";
    lines.wrap = 1;
    wrapped.keyframes = {Key(0, 60, lines)};
    wrapped.children = {Pair("position", 14, 1, 130, 150, 130, 150), Pair("frameSize", 20, 1, 60, 36, 60, 36)};

    Pack::SeqTrack follower;
    follower.type = "InstanceTrack";
    follower.name = "follower";
    follower.keyframes = {Key(0, 30, Index(1))};
    follower.children = {Pair("position", 14, 30, 240, 150, 300, 150)};

    // A clip mask: a magenta box three times the size at (0, 192) shows only
    // where the white 16 x 16 mask at (4, 224) lies; the mask itself is not seen.
    Pack::SeqTrack maskBox;
    maskBox.type = "GraphicTrack";
    maskBox.name = "mask box";
    maskBox.keyframes = {Key(0, 60, Index(whiteSprite))};
    maskBox.children = {Pair("position", 14, 1, 4, 224, 4, 224)};
    Pack::SeqTrack subjectBox;
    subjectBox.type = "GraphicTrack";
    subjectBox.name = "subject box";
    subjectBox.keyframes = {Key(0, 60, Index(whiteSprite))};
    subjectBox.children = {Pair("position", 14, 1, 0, 192, 0, 192), Pair("scale", 15, 1, 3, 3, 3, 3),
                           Tint(0xFFFF00FFu)};
    Pack::SeqTrack maskPart;
    maskPart.type = "ClipMask_Mask";
    maskPart.name = "mask";
    maskPart.children = {maskBox};
    Pack::SeqTrack subjectPart;
    subjectPart.type = "ClipMask_Subject";
    subjectPart.name = "subject";
    subjectPart.children = {subjectBox};
    Pack::SeqTrack clip;
    clip.type = "ClipMaskTrack";
    clip.name = "clip";
    clip.children = {maskPart, subjectPart};

    // A nine-slice sprite (an orange border 4 pixels wide round white) four
    // times the size at (48, 64): its border keeps its width.
    Pack::SpriteSource framed;
    framed.name = "s_seq_nine";
    Pack::Image picture(16, 16, 0xFF0080FFu);
    picture.FillRect(4, 4, 8, 8, 0xFFFFFFFFu);
    framed.frames.push_back(picture);
    const int32_t nineSprite = Pack::AddSprites(game, {framed});
    game->sprites[static_cast<size_t>(nineSprite)].hasNineSlice = true;
    game->sprites[static_cast<size_t>(nineSprite)].nineSlice = {4, 4, 4, 4, 1, {0, 0, 0, 0, 0}};
    Pack::SeqTrack nine;
    nine.type = "GraphicTrack";
    nine.name = "nine";
    nine.keyframes = {Key(0, 60, Index(nineSprite))};
    nine.children = {Pair("position", 14, 1, 48, 64, 48, 64), Pair("scale", 15, 1, 4, 4, 4, 4)};

    // A nested sequence with its origin at (16, 0), placed at (250, 100):
    // a cyan box at (16, 0) and, inside a group, a purple one at (16, 20)
    // both stand at x 250, the origin taken off once.
    Pack::SeqTrack shifted;
    shifted.type = "SequenceTrack";
    shifted.name = "shifted";
    shifted.keyframes = {Key(0, 60, Index(2))};
    shifted.children = {Pair("position", 14, 1, 250, 100, 250, 100)};

    Pack::Sequence main;
    main.name = "seq_probe";
    main.length = 60;
    main.playbackSpeed = 60;
    // The reader lists tracks from the file's last: the box is drawn last.
    main.tracks = {box, spinner, nested, text, wrapped, follower, clip, nine, shifted};

    Pack::SeqTrack innerBox;
    innerBox.type = "GraphicTrack";
    innerBox.name = "inner box";
    innerBox.keyframes = {Key(0, 60, Index(whiteSprite))};
    innerBox.children = {Tint(0xFF00FF00u)};
    Pack::Sequence inner;
    inner.name = "seq_inner";
    inner.length = 60;
    inner.playbackSpeed = 60;
    inner.loopMode = 1;
    inner.tracks = {innerBox};

    Pack::SeqTrack plainBox;
    plainBox.type = "GraphicTrack";
    plainBox.name = "plain box";
    plainBox.keyframes = {Key(0, 60, Index(whiteSprite))};
    plainBox.children = {Pair("position", 14, 1, 16, 0, 16, 0), Tint(0xFFFFFF00u)};
    Pack::SeqTrack groupedBox;
    groupedBox.type = "GraphicTrack";
    groupedBox.name = "grouped box";
    groupedBox.keyframes = {Key(0, 60, Index(whiteSprite))};
    groupedBox.children = {Pair("position", 14, 1, 16, 20, 16, 20), Tint(0xFFFF0080u)};
    Pack::SeqTrack group;
    group.type = "GroupTrack";
    group.name = "group";
    group.children = {groupedBox};
    Pack::Sequence origin;
    origin.name = "seq_origin";
    origin.length = 60;
    origin.playbackSpeed = 60;
    origin.loopMode = 1;
    origin.xOrigin = 16;
    origin.tracks = {plainBox, group};
    game->sequences = {main, inner, origin};
}

}  // namespace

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
    AddSequenceElement(game);
    game->objects.insert(game->objects.begin(), ProbeObject("o_seq_probe", sprite));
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
    // The room record lists the sequence: it plays on a layer of its own.
    room.recordVersion = 3;
    room.sequences = {0, 7};  // 7 names no sequence and is passed over
    game->rooms.push_back(room);
    game->header.roomOrder = {0};
    game->header.lastInstanceId = 100001;
}
