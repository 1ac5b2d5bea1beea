// The characters' figure: the pose of every animation frame, the parts
// placed from it, and the passes that finish a frame (the look's features,
// light and shade, the ink outline, the white variant).
//   ---- Poses
//   ---- Tones of the palette
//   ---- The figure
//   ---- Sprites
#include "art/Art_CharacterModel.h"
#include "art/Art_Draw.h"
#include "art/Art_Palette.h"

#include <algorithm>

namespace art {

// ---------------------------------------------------------------------------
// Poses

namespace {

using A = ArmPose;

// Idle: breathing, the head sinking one texel onto the body and back.
const Pose kIdle[] = {
    {.back = {-2, 0}, .front = {2, 0}},
    {.back = {-2, 0}, .front = {2, 0}},
    {.headDy = 1, .back = {-2, 0}, .front = {2, 0}},
    {.headDy = 1, .back = {-2, 0}, .front = {2, 0}},
};

// Run: contact, down, passing, for each leg in turn; the arms swing against
// the legs and the head leans into the run.
const Pose kRun[] = {
    {.lean = 1, .back = {-4, 0}, .front = {3, 0}, .backArm = A::Forward, .frontArm = A::Back},
    {.bob = 1, .lean = 1, .back = {-3, 1}, .front = {2, 0}},
    {.bob = -1, .lean = 1, .back = {0, 2}, .front = {-1, 0}, .backArm = A::Back, .frontArm = A::Forward},
    {.lean = 1, .back = {3, 0}, .front = {-4, 0}, .backArm = A::Back, .frontArm = A::Forward},
    {.bob = 1, .lean = 1, .back = {2, 0}, .front = {-3, 1}},
    {.bob = -1, .lean = 1, .back = {-1, 0}, .front = {0, 2}, .backArm = A::Forward, .frontArm = A::Back},
};

// Jump: stretched for the take-off, then knees drawn up (held).
const Pose kJump[] = {
    {.bob = -1, .back = {-1, 0}, .front = {1, 0}, .backArm = A::Up, .frontArm = A::Up},
    {.back = {-2, 2}, .front = {2, 1}, .backArm = A::Out, .frontArm = A::Up},
};

// Fall: arms up, legs dangling, eyes wide (the last frame held).
const Pose kFall[] = {
    {.bob = -1, .back = {-2, 0}, .front = {2, 1}, .backArm = A::Up, .frontArm = A::Out, .eyes = Eyes::Wide},
    {.bob = -1, .back = {-2, 1}, .front = {2, 0}, .backArm = A::Out, .frontArm = A::Up, .eyes = Eyes::Wide,
     .mouth = true},
};

// Land: squashed on impact, then standing up.
const Pose kLand[] = {
    {.bob = 2, .squash = 1, .back = {-3, 0}, .front = {3, 0}, .backArm = A::Out, .frontArm = A::Out,
     .eyes = Eyes::Closed},
    {.bob = 1, .back = {-2, 0}, .front = {2, 0}},
    {.back = {-2, 0}, .front = {2, 0}},
};

// Land into a run: squashed mid-stride, then the run's down and passing.
const Pose kLandRun[] = {
    {.bob = 2, .lean = 1, .squash = 1, .back = {-4, 0}, .front = {3, 0}, .backArm = A::Out, .frontArm = A::Back,
     .eyes = Eyes::Closed},
    {.bob = 1, .lean = 1, .back = {-3, 1}, .front = {2, 0}},
    {.bob = -1, .lean = 1, .back = {0, 2}, .front = {-1, 0}, .backArm = A::Back, .frontArm = A::Forward},
};

// Dead: crossed eyes, a gasp, limbs flung out (the sprite spins).
const Pose kDead[] = {
    {.back = {-3, 1}, .front = {3, 2}, .backArm = A::Up, .frontArm = A::Out, .eyes = Eyes::Crossed, .mouth = true},
    {.back = {-3, 2}, .front = {3, 1}, .backArm = A::Out, .frontArm = A::Up, .eyes = Eyes::Crossed, .mouth = true},
};

// Double jump: the tucked figure rolling forward a quarter turn a frame.
const Pose kTuck = {.backArm = A::Hug, .frontArm = A::Hug, .eyes = Eyes::Closed, .tuck = true};

struct Animation {
    const Pose* poses;
    int32_t frames;
};

Animation AnimationOf(CharacterAnim anim) {
    switch (anim) {
        case CharacterAnim::Idle: return {kIdle, 4};
        case CharacterAnim::Run: return {kRun, 6};
        case CharacterAnim::Jump: return {kJump, 2};
        case CharacterAnim::Fall: return {kFall, 2};
        case CharacterAnim::Land: return {kLand, 3};
        case CharacterAnim::LandRun: return {kLandRun, 3};
        case CharacterAnim::Dead: return {kDead, 2};
        case CharacterAnim::DoubleJump: return {&kTuck, 4};
    }
    return {kIdle, 4};
}

}  // namespace

int32_t CharacterFrames(CharacterAnim anim) { return AnimationOf(anim).frames; }

// ---------------------------------------------------------------------------
// Tones of the palette

namespace {

struct ToneRow {
    uint32_t base, light, shade;
};

constexpr ToneRow kTones[] = {
    {kCharcoal, kGrey, kCharcoal},      {kGrey, kSilver, kCharcoal},        {kSilver, kPaper, kGrey},
    {kPaper, kWhite, kSilver},          {kWhite, kWhite, kSilver},          {kRedShade, kRed, kRedShade},
    {kRed, kRedLight, kRedShade},       {kRedLight, kPinkLight, kRed},      {kOrange, kOrangeLight, kBrown},
    {kOrangeLight, kYellow, kOrange},   {kYellow, kYellowLight, kOrange},   {kYellowLight, kWhite, kYellow},
    {kSkin, kYellowLight, kSkinShade},  {kSkinShade, kSkin, kBrown},        {kBrown, kOrange, kBrownShade},
    {kBrownShade, kBrown, kBrownShade}, {kGreenShade, kGreen, kGreenShade}, {kGreen, kGreenLight, kGreenShade},
    {kGreenLight, kYellowLight, kGreen}, {kTeal, kBlueLight, kBlueShade},   {kBlueShade, kBlue, kBlueShade},
    {kBlue, kBlueLight, kBlueShade},    {kBlueLight, kWhite, kBlue},        {kVioletShade, kViolet, kVioletShade},
    {kViolet, kVioletLight, kVioletShade}, {kVioletLight, kWhite, kViolet}, {kPink, kPinkLight, kViolet},
    {kPinkLight, kWhite, kPink},
};

}  // namespace

uint32_t LightOf(uint32_t colour) {
    for (const ToneRow& row : kTones)
        if (row.base == colour) return row.light;
    return colour;
}

uint32_t ShadeOf(uint32_t colour) {
    for (const ToneRow& row : kTones)
        if (row.base == colour) return row.shade;
    return colour;
}

// ---------------------------------------------------------------------------
// The figure

namespace {

constexpr int32_t kGround = 16;
// The head's height: with a two-texel hat and the outline it fills the
// sprite's height when the figure rises a texel.
constexpr int32_t kHeadHeight = 6;

// An arm from its shoulder: offsets for the figure's right (front) side;
// the left side mirrors them.
void DrawArm(Pack::Image& image, int32_t sx, int32_t sy, int32_t side, ArmPose pose, uint32_t colour, int32_t* hx,
             int32_t* hy) {
    struct Offset {
        int8_t x, y;
    };
    static const Offset kDown[] = {{0, 0}, {0, 1}, {0, 2}};
    static const Offset kForward[] = {{0, 0}, {1, 1}, {1, 2}};
    static const Offset kBack[] = {{0, 0}, {0, 1}};
    static const Offset kUp[] = {{0, 0}, {1, -1}, {1, -2}};
    static const Offset kOut[] = {{0, 0}, {1, 0}, {2, -1}};
    static const Offset kHug[] = {{0, 1}, {-1, 1}};
    const Offset* offsets = kDown;
    int32_t count = 3;
    switch (pose) {
        case ArmPose::Down: break;
        case ArmPose::Forward: offsets = kForward; break;
        case ArmPose::Back: offsets = kBack, count = 2; break;
        case ArmPose::Up: offsets = kUp; break;
        case ArmPose::Out: offsets = kOut; break;
        case ArmPose::Hug: offsets = kHug, count = 2; break;
    }
    for (int32_t i = 0; i < count; ++i) Plot(image, sx + side * offsets[i].x, sy + offsets[i].y, colour);
    *hx = sx + side * offsets[count - 1].x;
    *hy = sy + offsets[count - 1].y;
}

// The parts' boxes for the pose and head shape.
void Place(Figure& f) {
    const Pose& p = f.pose;
    const HeadShape shape = f.look.head;
    f.wholeBody = shape == HeadShape::Tall || shape == HeadShape::Blob || shape == HeadShape::Block;
    if (p.tuck) {
        f.torso = {5, 9, 6, 2};
        f.head = {4, 3, 8, kHeadHeight};
    } else {
        f.torso = {5, 10 + p.bob, 6, 3};
        const int32_t width = shape == HeadShape::Wide ? 10 : 8;
        f.head = {8 - width / 2 + p.lean - p.squash, 0, width + 2 * p.squash, kHeadHeight - p.squash};
        f.head.y = f.torso.y - f.head.h + p.headDy;
    }
    if (shape == HeadShape::Tall) f.head = {5 + (p.tuck ? 0 : p.lean), f.head.y - 1, 6, f.head.h + 1 + f.torso.h};
    if (shape == HeadShape::Blob || shape == HeadShape::Block)
        f.head = {3 + (p.tuck ? 0 : p.lean) - p.squash, f.head.y + 1, 10 + 2 * p.squash, f.head.h - 1 + f.torso.h};
    f.eyeY = f.head.y + (f.wholeBody ? 3 : 2);
    f.eyeFront = f.head.Right() - 1;
    f.eyeBack = f.head.Right() - 3;
}

void FillHead(Figure& f) {
    const Box& h = f.head;
    Rect(f.image, h.x, h.y, h.w, h.h, f.look.face);
    if (f.look.head == HeadShape::Square || f.look.head == HeadShape::Block) return;
    // Rounded corners; whole-body blobs round off a second texel.
    for (int32_t cx : {h.x, h.Right()})
        for (int32_t cy : {h.y, h.Bottom()}) Plot(f.image, cx, cy, kClear);
    if (f.look.head == HeadShape::Blob) {
        Plot(f.image, h.x + 1, h.y, kClear);
        Plot(f.image, h.Right() - 1, h.y, kClear);
        Plot(f.image, h.x, h.y + 1, kClear);
        Plot(f.image, h.Right(), h.y + 1, kClear);
    }
}

void DrawLegs(Figure& f, int32_t which, uint32_t colour) {
    const LegPose& leg = which == 0 ? f.pose.back : f.pose.front;
    if (f.pose.tuck) {
        // Knees drawn up in front of the body.
        Rect(f.image, 8 + which * 2 - 1, 11, 2, 2, colour);
        f.footX[which] = 8 + which * 2, f.footY[which] = 12;
        return;
    }
    const int32_t top = f.torso.Bottom() + 1;
    const int32_t bottom = std::max(top, kGround - 1 - leg.lift);
    const int32_t x = 7 + leg.dx;
    Rect(f.image, x, top, 2, bottom - top + 1, colour);
    f.footX[which] = x + 1, f.footY[which] = bottom;
}

// Light and shade: a part's texels with clear space below or to the right
// (and itself on the other side) take the shade tone; with clear space
// above, the light tone.
void ShadeParts(Pack::Image& image) {
    const Pack::Image before = image;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t c = Get(before, x, y);
            if (c == kClear) continue;
            const bool shadeRight = !Opaque(before, x + 1, y) && Opaque(before, x - 1, y);
            const bool shadeBelow = !Opaque(before, x, y + 1) && Opaque(before, x, y - 1);
            if (shadeRight || shadeBelow)
                image.Set(x, y, ShadeOf(c));
            else if (!Opaque(before, x, y - 1) && Opaque(before, x, y + 1))
                image.Set(x, y, LightOf(c));
        }
}

void DrawFigure(Pack::Image& image, Character character, const Pose& pose, CharacterAnim anim, int32_t frame) {
    const Look& look = LookOf(character);
    Figure f{image, look, pose, anim, frame};
    Place(f);
    if (look.behind) look.behind(f);
    DrawLegs(f, 0, ShadeOf(look.legs));
    const int32_t shoulderY = f.wholeBody ? f.head.Bottom() - 3 : f.torso.y;
    const int32_t left = f.wholeBody ? f.head.x - 1 : f.torso.x - 1;
    const int32_t right = f.wholeBody ? f.head.Right() + 1 : f.torso.Right() + 1;
    if (!look.noArms) DrawArm(image, left, shoulderY, -1, pose.backArm, ShadeOf(look.limbs), &f.handX[0], &f.handY[0]);
    DrawLegs(f, 1, look.legs);
    if (!f.wholeBody) Rect(image, f.torso.x, f.torso.y, f.torso.w, f.torso.h, look.body);
    FillHead(f);
    if (!look.noArms) DrawArm(image, right, shoulderY, 1, pose.frontArm, look.limbs, &f.handX[1], &f.handY[1]);
    if (look.over) look.over(f);
    ShadeParts(image);
    if (look.details)
        look.details(f);
    else
        DrawDotEyes(f, kInk);
    if (pose.mouth) DrawOpenMouth(f);
    Outline(image, kInk);
}

}  // namespace

void DrawDotEyes(Figure& f, uint32_t ink) {
    Pack::Image& image = f.image;
    if (f.pose.eyes == Eyes::Crossed) {
        // Two crosses need the width of both eyes: the back one a texel
        // further back.
        for (int32_t x : {f.eyeBack - 1, f.eyeFront}) {
            Plot(image, x - 1, f.eyeY - 1, ink), Plot(image, x + 1, f.eyeY - 1, ink);
            Plot(image, x, f.eyeY, ink);
            Plot(image, x - 1, f.eyeY + 1, ink), Plot(image, x + 1, f.eyeY + 1, ink);
        }
        return;
    }
    for (int32_t x : {f.eyeBack, f.eyeFront}) {
        switch (f.pose.eyes) {
            case Eyes::Closed: Plot(image, x, f.eyeY + 1, ink), Plot(image, x - 1, f.eyeY + 1, ink); break;
            case Eyes::Wide: Rect(image, x, f.eyeY - 1, 1, 3, ink); break;
            default: Rect(image, x, f.eyeY, 1, 2, ink); break;
        }
    }
}

void DrawOpenMouth(Figure& f) {
    const int32_t y = f.eyeY + 3;
    if (y < f.head.Bottom() + 1) Plot(f.image, f.eyeFront - 1, y, kInk);
}

void DrawCharacterPose(Pack::Image& image, Character character, const Pose& pose) {
    DrawFigure(image, character, pose, CharacterAnim::Idle, 0);
}

// ---------------------------------------------------------------------------
// Sprites

void PaintCharacter(Pack::Image& image, Character character, CharacterAnim anim, int32_t frame, bool white) {
    const Animation animation = AnimationOf(anim);
    const int32_t index = ((frame % animation.frames) + animation.frames) % animation.frames;
    const Pose& pose = anim == CharacterAnim::DoubleJump ? kTuck : animation.poses[index];
    Pack::Image figure(image.width, image.height);
    DrawFigure(figure, character, pose, anim, index);
    if (anim == CharacterAnim::DoubleJump) figure = Rotated90(figure, index);
    // Dead turns about its centre: the body is raised to it.
    const int32_t dy = anim == CharacterAnim::Dead ? -1 : 0;
    Blit(image, figure, 0, dy);
    if (white) Greys(image, 160);
}

std::function<void(Pack::Image&, int32_t)> CharacterPainter(Character character, CharacterAnim anim, bool white) {
    return [character, anim, white](Pack::Image& image, int32_t frame) {
        PaintCharacter(image, character, anim, frame, white);
    };
}

}  // namespace art
