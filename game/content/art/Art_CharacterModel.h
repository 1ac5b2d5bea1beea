// The figure every character is drawn from: its parts placed for one frame,
// and the look (colours, head shape, feature painters) that makes it one
// character. Shared by the character art's sources only.
#pragma once
#include "art/Art_Characters.h"

#include <cstdint>

namespace art {

struct Box {
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t Right() const { return x + w - 1; }
    int32_t Bottom() const { return y + h - 1; }
    int32_t MidX() const { return x + w / 2; }
};

enum class ArmPose : uint8_t { Down, Forward, Back, Up, Out, Hug };
enum class Eyes : uint8_t { Open, Closed, Wide, Crossed };

struct LegPose {
    int8_t dx = 0;    // from its hip, forward positive
    int8_t lift = 0;  // foot raised above the ground
};

// One frame's pose, facing right.
struct Pose {
    int8_t bob = 0;     // head and body lowered (raised when negative)
    int8_t headDy = 0;  // the head alone lowered onto the body
    int8_t lean = 0;    // the head moved forward
    int8_t squash = 0;  // the head one texel wider each side and lower
    LegPose back, front;
    ArmPose backArm = ArmPose::Down, frontArm = ArmPose::Down;
    Eyes eyes = Eyes::Open;
    bool mouth = false;  // open mouth (a shout, a gasp)
    bool tuck = false;   // knees up, arms round them: the roll
};

// Head shapes: the rounded default, square, and shapes that are the whole
// body (the head box then reaches down to the hips and no torso is drawn).
enum class HeadShape : uint8_t { Round, Square, Tall, Blob, Block, Wide };

struct Look;

// The figure of one frame: the pose, the parts' boxes and the look.
struct Figure {
    Pack::Image& image;
    const Look& look;
    Pose pose;
    CharacterAnim anim = CharacterAnim::Idle;
    int32_t frame = 0;
    Box head, torso;
    int32_t eyeY = 0, eyeFront = 0, eyeBack = 0;  // eye row and columns
    // The ends of the arms (hands) and legs (feet), front last.
    int32_t handX[2] = {}, handY[2] = {};
    int32_t footX[2] = {}, footY[2] = {};
    bool wholeBody = false;  // the head box is the whole body
};

using FeaturePainter = void (*)(Figure& figure);

// What makes a character: its fills and what its painters add.
struct Look {
    uint32_t face;   // the head's fill
    uint32_t body;   // the torso's fill
    uint32_t limbs;  // arms
    uint32_t legs;
    HeadShape head = HeadShape::Round;
    // Drawn behind the figure (capes, tails, wings held back).
    FeaturePainter behind = nullptr;
    // Drawn over the figure before the light and shade pass (hats, hair,
    // ears, markings): shaded with it.
    FeaturePainter over = nullptr;
    // Drawn last, before the outline (eyes, glasses, mouths); null: dot eyes.
    FeaturePainter details = nullptr;
    bool noArms = false;
};

const Look& LookOf(Character character);

// The character in one pose on a 16 x 16 image, feet on the bottom row.
void DrawCharacterPose(Pack::Image& image, Character character, const Pose& pose);

// The eyes every face uses unless its look draws its own: two ink dots, or
// the pose's closed, wide or crossed eyes.
void DrawDotEyes(Figure& f, uint32_t ink);
void DrawOpenMouth(Figure& f);

// Light and shade tone of a palette colour (itself when the palette has
// none).
uint32_t LightOf(uint32_t colour);
uint32_t ShadeOf(uint32_t colour);

}  // namespace art
