// The 45 characters' looks: each one's fills on the shared figure and the
// feature its name suggests, drawn relative to the head so it follows every
// pose. Coordinates: the head's top left is (0, 0); the figure faces right.
#include "art/Art_CharacterModel.h"
#include "art/Art_Draw.h"
#include "art/Art_Palette.h"

namespace art {

namespace {

// ---- Helpers relative to the head

void P(Figure& f, int32_t x, int32_t y, uint32_t c) { Plot(f.image, f.head.x + x, f.head.y + y, c); }
void R(Figure& f, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
    Rect(f.image, f.head.x + x, f.head.y + y, w, h, c);
}
// Relative to the torso's top left.
void T(Figure& f, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
    Rect(f.image, f.torso.x + x, f.torso.y + y, w, h, c);
}
int32_t W(const Figure& f) { return f.head.w; }
int32_t H(const Figure& f) { return f.head.h; }
bool Running(const Figure& f) { return f.anim == CharacterAnim::Run || f.anim == CharacterAnim::LandRun; }
// 0 or 1, alternating with the frame: for things that flutter.
int32_t Flutter(const Figure& f) { return f.frame & 1; }

// A hanging ear on the back of the head (dogs).
void FloppyEar(Figure& f, uint32_t c) {
    R(f, 1, 0, 2, 2, c);
    R(f, 0, 1, 2, 4 - Flutter(f), c);
}
// A snout with a nose on the front of the head.
void Snout(Figure& f, uint32_t c) {
    R(f, W(f), 3, 1, 3, c);
    P(f, W(f), 3, kInk);
}
// A hat's brim or band: a row across the head, a texel past it on both sides.
void Band(Figure& f, int32_t y, uint32_t c) { R(f, -1, y, W(f) + 2, 1, c); }
// The pose's eyes, unless the pose closes or crosses them.
bool PlainEyes(const Figure& f) { return f.pose.eyes == Eyes::Open || f.pose.eyes == Eyes::Wide; }

// ---- 0 GeneralGinger: a gingerbread general, icing on his cuffs and a
// green peaked cap with a gold badge.
void GingerOver(Figure& f) {
    R(f, 1, -2, W(f) - 1, 3, kGreenShade);
    R(f, 2, -2, W(f) - 3, 1, kGreen);
    R(f, W(f) - 2, 0, 3, 1, kInk);  // the peak
    P(f, 4, -1, kYellow);
}
void GingerFace(Figure& f) {
    DrawDotEyes(f, kInk);
    if (PlainEyes(f)) P(f, W(f) - 3, 5, kPaper);  // an icing smile
    T(f, 2, 0, 1, 1, kRed);
    T(f, 2, 2, 1, 1, kRed);
    for (int32_t i = 0; i < 2; ++i)
        if (f.handX[i] != 0) Plot(f.image, f.handX[i], f.handY[i], kPaper);
}

// ---- 1 Sakana: a blue fish head with orange fins, a round fish eye.
void SakanaBehind(Figure& f) {
    // The tail fin at the back of the body.
    const int32_t y = f.torso.y;
    Rect(f.image, f.torso.x - 2, y - 1 + Flutter(f), 2, 3, kOrangeLight);
}
void SakanaOver(Figure& f) {
    R(f, 2, -2, 4, 1, kOrangeLight);  // the dorsal fin
    R(f, 1, -1, 5, 1, kOrangeLight);
    R(f, 1, H(f) - 2, W(f) - 2, 1, kPaper);  // the belly
    P(f, 2, 3, kBlueShade);                  // the gill
    P(f, 2, 4, kBlueShade);
}
void SakanaFace(Figure& f) {
    if (PlainEyes(f)) {
        R(f, 4, 2, 2, 2, kWhite);
        P(f, 5, 2, kInk);
    } else {
        DrawDotEyes(f, kInk);
    }
    P(f, W(f) - 1, 4, kInk);  // the mouth
}

// ---- 2 Varaduv: a teal imp with curled horns, glowing eyes and a violet
// scarf that streams behind him.
void VaraduvBehind(Figure& f) {
    const int32_t y = f.torso.y;
    const int32_t lift = Running(f) ? 0 : 1;
    Rect(f.image, f.torso.x - 3, y + lift, 3, 1, kViolet);
    Plot(f.image, f.torso.x - 4, y + lift + Flutter(f), kViolet);
}
void VaraduvOver(Figure& f) {
    P(f, 1, -1, kPaper), P(f, 0, -2, kPaper);  // the horns
    P(f, W(f) - 3, -1, kPaper), P(f, W(f) - 2, -2, kPaper);
    R(f, 0, 0, 3, 1, kBlueShade);  // a dark crest of hair
    T(f, 0, 0, f.torso.w, 1, kVioletLight);  // the scarf
    T(f, 0, 2, f.torso.w, 1, kYellow);       // the belt
}
void VaraduvFace(Figure& f) {
    if (PlainEyes(f))
        for (int32_t x : {f.eyeBack, f.eyeFront}) {
            Plot(f.image, x, f.eyeY, kYellowLight);
            Plot(f.image, x, f.eyeY + 1, kYellow);
        }
    else
        DrawDotEyes(f, kInk);
}

// ---- 3 SheetMan: a bedsheet ghost with two eye holes and sneakers.
void SheetOver(Figure& f) {
    // A ragged hem.
    for (int32_t x = 0; x < W(f); x += 2) P(f, x + Flutter(f), H(f) - 1, kClear);
}
void SheetFace(Figure& f) {
    if (f.pose.eyes == Eyes::Crossed) return DrawDotEyes(f, kInk);
    const int32_t h = f.pose.eyes == Eyes::Closed ? 1 : 2;
    for (int32_t x : {f.eyeBack - 1, f.eyeFront}) Rect(f.image, x, f.eyeY + 2 - h, 1, h, kInk);
}

// ---- 4 King: a gold crown with a ruby, a red robe trimmed with ermine.
void KingOver(Figure& f) {
    R(f, 1, -1, W(f) - 2, 2, kYellow);
    for (int32_t x = 1; x < W(f) - 1; x += 2) P(f, x, -2, kYellow);
    P(f, W(f) / 2, 0, kRed);
    T(f, 0, 0, f.torso.w, 1, kPaper);
}
void KingFace(Figure& f) {
    DrawDotEyes(f, kInk);
    T(f, 1, 0, 1, 1, kInk);  // ermine spots
    T(f, 4, 0, 1, 1, kInk);
    R(f, 4, H(f) - 1, 3, 1, kBrown);  // the beard
}

// ---- 5 Nerd: parted brown hair, big glasses, buck teeth, a green sweater.
void NerdOver(Figure& f) {
    R(f, 0, 0, W(f), 2, kBrown);
    R(f, 0, 2, 2, 1, kBrown);
    P(f, 3, 0, kSkin);  // the parting
}
void NerdFace(Figure& f) {
    if (f.pose.eyes == Eyes::Crossed) return DrawDotEyes(f, kInk);
    const int32_t y = f.eyeY - 1;
    Frame(f.image, f.eyeBack - 1, y, 3, 3, kInk);
    Frame(f.image, f.eyeFront - 1, y, 3, 3, kInk);
    const bool shut = f.pose.eyes == Eyes::Closed;
    Plot(f.image, f.eyeBack, y + 1, shut ? kInk : kBlueLight);
    Plot(f.image, f.eyeFront, y + 1, shut ? kInk : kBlueLight);
    Plot(f.image, f.eyeFront, f.eyeY + 3, kWhite);  // teeth
}

// ---- 6 SelfInsert: a blue cap on backwards, stubble, a charcoal hoodie.
void SelfOver(Figure& f) {
    R(f, 0, -1, W(f) - 1, 3, kBlue);
    R(f, -2, 1, 3, 1, kBlue);  // the peak, turned back
    P(f, 3, -1, kBlueLight);
    T(f, 2, 0, 2, 1, kSilver);  // hoodie strings
}
void SelfFace(Figure& f) {
    DrawDotEyes(f, kInk);
    R(f, 4, H(f) - 1, 3, 1, kSkinShade);
}

// ---- 7 NinNin: a ninja's charcoal mask with an eye slit and a red
// headband whose tails fly behind.
void NinjaOver(Figure& f) {
    R(f, 2, 3, W(f) - 2, 2, kSkin);
    R(f, 0, 1, W(f), 1, kRed);
    const int32_t lift = Running(f) ? 0 : 1;
    P(f, -1, 1 + lift, kRed);
    P(f, -2, 2 - Flutter(f) + lift, kRed);
}

// ---- 8 Wily: a mad scientist, bald with wild grey tufts, green goggles
// on his brow and a lab coat over a blue shirt.
void WilyOver(Figure& f) {
    R(f, -1, 1, 2, 3, kSilver);
    R(f, W(f) - 1, 1, 2, 2, kSilver);
    P(f, -2, 1 + Flutter(f), kSilver);
    R(f, 2, 1, 5, 1, kGreenLight);  // goggles
    T(f, 2, 0, 2, f.torso.h, kBlue);
}
void WilyFace(Figure& f) {
    DrawDotEyes(f, kInk);
    R(f, W(f) - 4, 5, 3, 1, kSilver);  // moustache
}

// ---- 9 BotBot: a square silver robot head with a teal visor and a red
// bulb on its antenna.
void BotOver(Figure& f) {
    R(f, 1, 2, W(f) - 1, 3, kTeal);
    P(f, 3, -1, kGrey);
    P(f, 3, -2, f.frame % 2 == 0 ? kRed : kRedLight);
    R(f, 2, H(f) - 2, 4, 1, kGrey);  // the grille
    T(f, 2, 1, 2, 1, kRed);          // a chest light
}
void BotFace(Figure& f) {
    const uint32_t lit = f.pose.eyes == Eyes::Crossed ? kRed : kBlueLight;
    if (f.pose.eyes == Eyes::Closed) {
        Rect(f.image, f.eyeBack, f.eyeY + 1, f.eyeFront - f.eyeBack + 1, 1, kBlueShade);
        return;
    }
    Plot(f.image, f.eyeBack, f.eyeY, lit);
    Plot(f.image, f.eyeFront, f.eyeY, lit);
}

// ---- 10 BlockOfWood: a block of pale wood with its grain and end rings.
void BlockOver(Figure& f) {
    for (int32_t y = 1; y < H(f); y += 3) R(f, 1, y, W(f) - 4, 1, kOrange);
    R(f, W(f) - 3, H(f) - 4, 2, 2, kBrown);  // a knot
}

// ---- 11 Bakon: a strip of bacon, red meat with pink fat stripes, wavy.
void BakonOver(Figure& f) {
    // Each run of three rows sits a texel left or right of the last.
    R(f, 0, 0, W(f), H(f), kClear);
    for (int32_t y = 0; y < H(f); ++y) {
        const int32_t wave = ((y + 3 * (f.frame % 2)) / 3) % 2;
        R(f, wave, y, W(f) - 1, 1, kRed);
        P(f, wave + 1, y, kPinkLight);
        P(f, wave + 3, y, kPinkLight);
    }
}

// ---- 12 Monstar: a pink one-eyed monster with yellow horns and a fang.
void MonstarOver(Figure& f) {
    P(f, 1, -1, kYellow);
    P(f, 0, -2, kYellow);
    P(f, W(f) - 2, -1, kYellow);
    P(f, W(f) - 1, -2, kYellow);
    T(f, 1, 1, 1, 1, kPinkLight);  // spots
    T(f, 4, 0, 1, 1, kPinkLight);
}
void MonstarFace(Figure& f) {
    const int32_t x = f.eyeBack, y = f.eyeY - 1;
    if (f.pose.eyes == Eyes::Closed) {
        Rect(f.image, x - 1, y + 1, 3, 1, kInk);
    } else if (f.pose.eyes == Eyes::Crossed) {
        Plot(f.image, x - 1, y, kInk), Plot(f.image, x + 1, y, kInk), Plot(f.image, x, y + 1, kInk);
        Plot(f.image, x - 1, y + 2, kInk), Plot(f.image, x + 1, y + 2, kInk);
    } else {
        Rect(f.image, x - 1, y, 3, 3, kWhite);
        Plot(f.image, x + 1, y + 1, kInk);
    }
    R(f, 3, H(f) - 2, 4, 1, kInk);  // the mouth and its fang
    P(f, 5, H(f) - 1, kWhite);
}

// ---- 13 Kong: a gorilla, dark fur, a wide brow and a tan muzzle and chest.
void KongOver(Figure& f) {
    R(f, 4, 1, W(f) - 5, 2, kSkinShade);  // the face under the brow
    R(f, 3, 3, W(f) - 3, 3, kSkin);       // the muzzle
    P(f, 0, 2, kSkinShade);               // the ear
    T(f, 1, 0, f.torso.w - 2, 2, kSkinShade);
}
void KongFace(Figure& f) {
    DrawDotEyes(f, kInk);
    P(f, W(f) - 2, 3, kInk);  // nostrils and mouth
    R(f, 5, 5, 4, 1, kSkinShade);
}

// ---- 14 CoderDog: a brown dog in a green hoodie with a headset.
void CoderOver(Figure& f) {
    FloppyEar(f, kBrownShade);
    Snout(f, kSkin);
    R(f, 2, -1, 4, 1, kGreen);  // the headset's band, cup and microphone
    R(f, 2, 0, 1, 3, kGreen);
    R(f, 1, 2, 2, 2, kGreenShade);
    P(f, 3, 4, kCharcoal);
    P(f, 4, 5, kCharcoal);
}

// ---- 15 MaxDog: a white dog with a black ear and eye patch, red collar.
void MaxOver(Figure& f) {
    FloppyEar(f, kCharcoal);
    Snout(f, kPaper);
    R(f, W(f) - 3, 2, 2, 3, kCharcoal);
    T(f, 0, 0, f.torso.w, 1, kRed);
    T(f, 2, 1, 1, 1, kYellow);  // the tag
}
void MaxFace(Figure& f) {
    if (PlainEyes(f)) {
        Plot(f.image, f.eyeBack, f.eyeY, kInk), Plot(f.image, f.eyeBack, f.eyeY + 1, kInk);
        Plot(f.image, f.eyeFront, f.eyeY, kWhite);
        Plot(f.image, f.eyeFront, f.eyeY + 1, kInk);
    } else {
        DrawDotEyes(f, kInk);
    }
}

// ---- 16 CheeseLord: a wedge of cheese with holes, a waxed moustache and
// a violet cape.
void CheeseBehind(Figure& f) {
    Rect(f.image, f.torso.x - 1 - Flutter(f), f.torso.y - 1, 2, 4, kViolet);
}
void CheeseOver(Figure& f) {
    // The wedge: the top slopes down towards the back.
    for (int32_t y = 0; y < 3; ++y) R(f, 0, y, 3 - y, 1, kClear);
    P(f, 4, 1, kOrange), P(f, 2, 4, kOrange), P(f, 5, H(f) - 2, kOrange), P(f, W(f) - 2, 1, kOrange);
}
void CheeseFace(Figure& f) {
    DrawDotEyes(f, kInk);
    R(f, W(f) - 4, 5, 4, 1, kBrown);
    P(f, W(f) - 5, 4, kBrown);
}

// ---- 17 Speedy: a blue runner in a red winged helmet; speed lines
// trail him while he runs.
void SpeedyBehind(Figure& f) {
    if (!Running(f)) return;
    for (int32_t i = 0; i < 3; ++i) Rect(f.image, 0, f.head.y + 3 + i * 3, 2 + ((i + f.frame) % 2), 1, kPaper);
}
void SpeedyOver(Figure& f) {
    R(f, 0, -1, W(f) - 1, 3, kRed);
    R(f, -1, 0, 3, 1, kWhite);  // the wing
    R(f, -2, -1, 2, 1, kWhite);
    P(f, -3, -2, kWhite);
    P(f, 4, 0, kYellow);  // a bolt on the helmet
    P(f, 5, -1, kYellow);
    P(f, 3, 1, kYellow);
    T(f, 1, 0, 1, f.torso.h, kWhite);
}

// ---- 18 Skelly: a skeleton: skull with deep sockets, ribs, bony limbs.
void SkellyOver(Figure& f) {
    for (int32_t y = 0; y < f.torso.h; y += 2) T(f, 1, y, f.torso.w - 2, 1, kPaper);
    T(f, 2, 0, 1, f.torso.h, kPaper);
}
void SkellyFace(Figure& f) {
    if (f.pose.eyes == Eyes::Crossed) return DrawDotEyes(f, kInk);
    Rect(f.image, f.eyeBack - 1, f.eyeY, 2, 2, kInk);
    Rect(f.image, f.eyeFront, f.eyeY, 2, 2, kInk);
    if (f.pose.eyes != Eyes::Closed) Plot(f.image, f.eyeFront, f.eyeY, kRedLight);
    P(f, W(f) - 2, 5, kInk);  // the nose and the teeth
    R(f, 3, H(f) - 1, 4, 1, kGrey);
    P(f, 4, H(f) - 1, kPaper);
}

// ---- 19 Noct: an owl, night violet with a pale belly, ear tufts, big
// yellow eyes and an orange beak.
void NoctOver(Figure& f) {
    P(f, 2, -1, kVioletShade), P(f, 1, -2, kVioletShade);  // ear tufts
    P(f, W(f) - 2, -1, kVioletShade), P(f, W(f) - 1, -2, kVioletShade);
    R(f, 3, H(f) - 4, W(f) - 5, 3, kVioletLight);  // the belly's feathers
    for (int32_t x = 3; x < W(f) - 2; x += 2) P(f, x + Flutter(f), H(f) - 3, kViolet);
    R(f, 0, 2, 2, 4, kViolet);  // the folded wing
}
void NoctFace(Figure& f) {
    // Two big round eyes either side of the beak.
    const int32_t y = f.eyeY - 1;
    for (int32_t x : {f.head.x + 3, f.head.x + 6}) {
        if (PlainEyes(f)) {
            Rect(f.image, x, y, 2, 2, kYellow);
            Plot(f.image, x + 1, y + 1, kInk);
        } else {
            Rect(f.image, x, y + 1, 2, 1, kInk);
        }
    }
    Plot(f.image, f.head.x + 5, y + 2, kOrange);
}

// ---- 20 Potatoman: a lumpy potato with dark eyes of its own and a sprout.
void PotatoOver(Figure& f) {
    P(f, 2, 2, kBrown), P(f, 6, H(f) - 3, kBrown), P(f, 1, H(f) - 2, kBrown), P(f, W(f) - 2, 1, kBrown);
    P(f, 4, -1, kGreen), P(f, 5, -2, kGreen), P(f, 3, -2, kGreenLight);
}

// ---- 21 Biker: an orange full-face helmet with a blue visor, a charcoal
// leather jacket.
void BikerOver(Figure& f) {
    R(f, 0, 0, W(f), H(f) - 1, kOrange);
    R(f, 0, 0, W(f), 1, kOrangeLight);
    P(f, 2, 1, kPaper);  // a racing stripe
    P(f, 2, 2, kPaper);
    T(f, 3, 0, 1, f.torso.h, kSilver);  // the zip
}
void BikerFace(Figure& f) {
    const int32_t x = f.eyeBack - 1;
    Rect(f.image, x, f.eyeY - 1, f.head.Right() - x + 1, 3, kBlue);
    Rect(f.image, x, f.eyeY - 1, f.head.Right() - x + 1, 1, kBlueLight);
    if (f.pose.eyes == Eyes::Crossed) DrawDotEyes(f, kInk);
}

// ---- 22 Dave: an everyday guy, messy brown hair, a beard, a navy shirt.
void DaveOver(Figure& f) {
    R(f, 0, -1, W(f) - 1, 2, kBrown);
    P(f, 2, -2, kBrown), P(f, 5, -2, kBrown);
    R(f, 0, 1, 2, 3, kBrown);
    R(f, 2, H(f) - 2, W(f) - 2, 2, kBrown);
    T(f, 2, 0, 2, 1, kSkin);  // the collar's opening
}
void DaveFace(Figure& f) {
    DrawDotEyes(f, kInk);
    if (PlainEyes(f)) P(f, W(f) - 3, H(f) - 2, kSkin);
}

// ---- 23 ABottleOfWater: a clear blue bottle with a cap, a label and the
// water level sloshing.
void BottleOver(Figure& f) {
    // The shoulders narrow to the neck and its cap.
    P(f, 0, 0, kClear), P(f, W(f) - 1, 0, kClear), P(f, 0, 1, kClear), P(f, W(f) - 1, 1, kClear);
    R(f, 1, -2, W(f) - 2, 2, kBlue);  // the cap
    R(f, 1, 0, W(f) - 2, 1, kPaper);
    R(f, 0, H(f) - 6, W(f), 3, kRedLight);  // the label
    R(f, 1, H(f) - 5, W(f) - 2, 1, kPaper);
    R(f, 0, 2 + Flutter(f), W(f), 1, kBlue);  // the water's surface
    P(f, 1, 3, kWhite);
}
void BottleFace(Figure& f) {
    const int32_t saveY = f.eyeY;
    f.eyeY = f.head.y + 3;
    DrawDotEyes(f, kBlueShade);
    f.eyeY = saveY;
}

// ---- 24 BigMork: a big green orc, tusks, a topknot, leather harness.
void MorkOver(Figure& f) {
    R(f, 3, -1, 3, 1, kInk);  // the topknot
    P(f, 4, -2, kInk);
    R(f, 1, 1, W(f) - 2, 1, kGreenShade);
    T(f, 0, 0, f.torso.w, 1, kBrown);
    T(f, 1, 1, 1, 1, kBrown), T(f, 2, 2, 1, 1, kBrown);
}
void MorkFace(Figure& f) {
    DrawDotEyes(f, kInk);
    P(f, W(f) - 5, H(f) - 2, kPaper);
    P(f, W(f) - 2, H(f) - 2, kPaper);
    R(f, W(f) - 5, H(f) - 1, 4, 1, kGreenShade);
}

// ---- 25 Dribbler: a basketball for a head, in a violet jersey.
void DribblerOver(Figure& f) {
    R(f, 0, 3, W(f), 1, kBrownShade);
    R(f, 2, 0, 1, H(f), kBrownShade);
    T(f, 2, 1, 2, 1, kPaper);  // the number
}

// ---- 26 FreddyFrog: a frog with eyes on top, a pale belly and a red bow tie.
void FrogOver(Figure& f) {
    R(f, 2, -1, 2, 2, kGreen);
    R(f, W(f) - 3, -1, 2, 2, kGreen);
    R(f, 2, H(f) - 2, W(f) - 3, 2, kYellowLight);
    T(f, 1, 2, f.torso.w - 2, 1, kYellowLight);
    T(f, 2, 0, 1, 1, kRed), T(f, 3, 0, 1, 1, kRedShade), T(f, 4, 0, 1, 1, kRed);
}
void FrogFace(Figure& f) {
    Figure g = f;
    g.eyeY = f.head.y - 1;
    g.eyeBack = f.head.x + 3;
    g.eyeFront = f.head.Right() - 1;
    if (PlainEyes(f)) {
        Plot(f.image, g.eyeBack, g.eyeY, kInk);
        Plot(f.image, g.eyeFront, g.eyeY, kInk);
    } else {
        DrawDotEyes(g, kInk);
    }
    R(f, 3, 4, W(f) - 3, 1, kGreenShade);  // the wide mouth
}

// ---- 27 Jerboa: a sandy desert jumper, huge pink-lined ears, a long tail
// with a tuft.
void JerboaBehind(Figure& f) {
    const int32_t y = f.torso.Bottom();
    Rect(f.image, f.torso.x - 3, y, 3, 1, kSkin);
    Rect(f.image, f.torso.x - 4, y - 1 - Flutter(f), 1, 2, kPaper);
}
void JerboaOver(Figure& f) {
    R(f, 1, -3, 2, 3, kSkin);
    R(f, 4, -3, 2, 3, kSkin);
    P(f, 1, -2, kPinkLight), P(f, 4, -2, kPinkLight);
    R(f, 2, H(f) - 2, W(f) - 3, 2, kPaper);
    T(f, 1, 0, f.torso.w - 2, f.torso.h, kPaper);
}
void JerboaFace(Figure& f) {
    DrawDotEyes(f, kInk);
    P(f, W(f), 4, kPink);  // the nose
}

// ---- 28 MisterCottons: a grey cat with pointed ears, whiskers and a red
// bow tie.
void CatOver(Figure& f) {
    P(f, 1, -1, kSilver), P(f, 1, -2, kSilver), P(f, 2, -1, kSilver);
    P(f, W(f) - 3, -1, kSilver), P(f, W(f) - 2, -1, kSilver), P(f, W(f) - 2, -2, kSilver);
    R(f, 0, 1, 2, 1, kGrey);  // tabby stripes
    P(f, 3, 0, kGrey), P(f, 5, 0, kGrey);
    T(f, 2, 0, 1, 1, kRed), T(f, 3, 0, 1, 1, kRedShade), T(f, 4, 0, 1, 1, kRed);
}
void CatBehind(Figure& f) {
    const int32_t y = f.torso.y;
    Rect(f.image, f.torso.x - 1, y + 1, 1, 2, kSilver);
    Rect(f.image, f.torso.x - 2, y - 1 + Flutter(f), 1, 3, kSilver);
}
void CatFace(Figure& f) {
    DrawDotEyes(f, kInk);
    P(f, W(f) - 1, 4, kPink);
    Plot(f.image, f.head.Right() + 1, f.eyeY + 2, kPaper);  // whiskers
    Plot(f.image, f.head.Right() + 1, f.eyeY + 3, kPaper);
}

// ---- 29 MoAye: a long-faced stone head, heavy brow, moss on top.
void MoaiOver(Figure& f) {
    R(f, 0, 0, W(f), 1, kGreen);
    P(f, 0, 1, kGreen), P(f, 3, 1, kGreenShade), P(f, W(f) - 2, 1, kGreen);
    R(f, 2, 2, W(f) - 2, 1, kSilver);  // the heavy brow
    R(f, W(f) - 1, 3, 2, 3, kGrey);    // the long nose
    R(f, 2, 8, W(f) - 2, 1, kCharcoal);  // the chin's line
}
void MoaiFace(Figure& f) {
    if (f.pose.eyes == Eyes::Crossed) return DrawDotEyes(f, kInk);
    R(f, 2, 3, W(f) - 3, 1, kCharcoal);  // eyes deep under the brow
    R(f, 3, 6, 3, 1, kCharcoal);         // the lips
}

// ---- 30 Merlion: a lion's head with an orange mane on a teal fish body
// with scales and a tail fin.
void MerlionBehind(Figure& f) {
    const int32_t y = f.torso.Bottom();
    Rect(f.image, f.torso.x - 2, y - 2 + Flutter(f), 2, 2, kTeal);
}
void MerlionOver(Figure& f) {
    // A mane all round the face: the head's fill is the mane.
    R(f, -1, 0, 1, H(f) - 1, kOrangeLight);
    R(f, 1, -1, W(f) - 3, 1, kOrangeLight);
    P(f, 1, 1, kOrange), P(f, 0, 3, kOrange), P(f, 2, H(f) - 1, kOrange);
    R(f, 3, 1, W(f) - 3, H(f) - 2, kYellowLight);  // the face
    P(f, 3, 1, kOrangeLight);
    for (int32_t x = 0; x < f.torso.w; x += 2) T(f, x + (f.torso.y & 1), 1, 1, 1, kBlueLight);
}
void MerlionFace(Figure& f) {
    DrawDotEyes(f, kInk);
    P(f, W(f) - 1, 4, kBrown);  // the nose
    R(f, W(f) - 3, H(f) - 1, 3, 1, kInk);
}

// ---- 31 Pineapple: a yellow pineapple, criss-crossed, green leaves on top.
void PineappleOver(Figure& f) {
    for (int32_t y = 1; y < H(f); ++y)
        for (int32_t x = 0; x < W(f); ++x)
            if ((x + y) % 3 == 0 && (x - y + 30) % 3 == 0) P(f, x, y, kOrange);
    R(f, 2, -1, 2, 1, kGreen);
    P(f, 1, -2, kGreen), P(f, 4, -2, kGreen), P(f, 3, -3, kGreenLight), P(f, 2, -3, kGreen);
    P(f, 0, -1, kGreenShade), P(f, 5, -1, kGreenShade);
}

// ---- 32 LeFluff: a pink poodle, pom-pom ears and topknot, a blue beret.
void FluffOver(Figure& f) {
    // Curls: the head's edge in bumps, a darker curly ear hanging behind.
    P(f, -1, 1, kPinkLight), P(f, -1, 4, kPinkLight), P(f, W(f), 1, kPinkLight);
    R(f, 0, 2, 2, 4 - Flutter(f), kPink);
    P(f, 1, 3, kPinkLight);
    R(f, 1, -1, 5, 2, kBlue);  // the beret
    P(f, 3, -2, kBlueShade);
    R(f, W(f) - 2, 3, 3, 2, kWhite);  // the muzzle and nose
    P(f, W(f), 3, kInk);
    T(f, 0, 0, f.torso.w, 1, kPink);  // the collar of curls
    T(f, 1, 0, 1, 1, kPinkLight), T(f, 4, 0, 1, 1, kPinkLight);
}

// ---- 33 Lebooski: long brown hair, a beard, dark glasses and a lilac
// bathrobe over a white vest.
void DudeOver(Figure& f) {
    R(f, 0, -1, W(f) - 1, 2, kBrown);
    R(f, -1, 1, 3, H(f) + 1, kBrown);  // long hair down the back
    R(f, 4, H(f) - 1, W(f) - 5, 1, kBrown);  // the beard
    P(f, W(f) - 3, H(f) - 2, kBrown);
    T(f, 2, 0, 2, f.torso.h, kPaper);
}
void DudeFace(Figure& f) {
    if (f.pose.eyes == Eyes::Crossed) return DrawDotEyes(f, kInk);
    Rect(f.image, f.eyeBack - 1, f.eyeY, f.eyeFront - f.eyeBack + 2, 1, kInk);
    Plot(f.image, f.eyeBack - 1, f.eyeY + 1, kInk);
    Plot(f.image, f.eyeFront, f.eyeY + 1, kInk);
}

// ---- 34 Santa: a red hat with a white brim and bobble, a full white beard.
void SantaOver(Figure& f) {
    R(f, 1, -2, W(f) - 3, 2, kRed);
    R(f, -1 - Flutter(f), -1, 2, 1, kRed);  // the hat's tip, hanging back
    P(f, -2 - Flutter(f), 0, kWhite);
    Band(f, 0, kWhite);
    R(f, 2, 4, W(f) - 2, H(f) - 4, kWhite);
    T(f, 0, 1, f.torso.w, 1, kInk);  // the belt and its buckle
    T(f, 3, 1, 1, 1, kYellow);
}
void SantaFace(Figure& f) {
    DrawDotEyes(f, kInk);
    P(f, W(f) - 1, 3, kRedLight);  // the nose
}

// ---- 35 Clowny: a white face, red nose, green tufts, a pink suit with
// yellow pompoms.
void ClownOver(Figure& f) {
    R(f, -1, 0, 2, 3, kGreenLight);
    R(f, W(f) - 1, 0, 2, 3, kGreenLight);
    R(f, 2, -1, 4, 1, kGreenLight);
    T(f, 2, 0, 1, 1, kYellow), T(f, 2, 2, 1, 1, kYellow);
}
void ClownFace(Figure& f) {
    DrawDotEyes(f, kInk);
    P(f, W(f) - 1, 4, kRed);
    P(f, W(f), 4, kRed);
    R(f, 4, H(f) - 2, 3, 1, kRed);  // the painted smile
}

// ---- 36 TrunksGuy: a blond beach guy, bare chest, blue striped trunks.
void TrunksOver(Figure& f) {
    R(f, 0, -1, W(f) - 1, 2, kYellow);
    P(f, 6, -2, kYellow), P(f, 2, -2, kYellow);
    R(f, 0, 1, 2, 2, kYellow);
    T(f, 0, f.torso.h - 1, f.torso.w, 1, kBlue);  // the trunks' waist
    T(f, 1, 0, 1, 1, kSkinShade), T(f, 4, 0, 1, 1, kSkinShade);
}
void TrunksFace(Figure& f) {
    DrawDotEyes(f, kInk);
    if (PlainEyes(f)) R(f, 4, H(f) - 2, 2, 1, kWhite);  // a grin
}

// ---- 37 GoodBoi: a golden dog, floppy ears, tongue out, red bandana.
void GoodBoiOver(Figure& f) {
    FloppyEar(f, kOrange);
    Snout(f, kYellowLight);
    T(f, 0, 0, f.torso.w, 1, kRed);
    T(f, 1, 1, 3, 1, kRed);
    T(f, 2, 2, 1, 1, kRed);
}
void GoodBoiFace(Figure& f) {
    DrawDotEyes(f, kInk);
    P(f, W(f) - 1, 6, kPink);  // the tongue
}

// ---- 38 ChilliCrab: a red crab shell on legs, eyes on stalks, big claws.
void CrabOver(Figure& f) {
    R(f, 0, H(f) - 2, W(f), 1, kOrange);  // the shell's rim
    P(f, 2, 1, kRedLight), P(f, 4, 2, kRedLight), P(f, 6, 1, kRedLight);
    // A big orange claw at each hand, its pincer open on alternate frames.
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t side = i == 0 ? -1 : 1;
        const int32_t x = f.handX[i] + (side < 0 ? -1 : 0), y = f.handY[i] - 1;
        Rect(f.image, x, y, 2, 2, kOrangeLight);
        Plot(f.image, f.handX[i] + side, y - 1, kOrangeLight);
        if ((f.frame + i) % 2 == 0) Plot(f.image, f.handX[i], y - 1, kOrangeLight);
    }
}
void CrabFace(Figure& f) {
    // Eyes on stalks above the shell.
    for (int32_t x : {f.eyeBack, f.eyeFront}) {
        Plot(f.image, x, f.head.y - 1, kRed);
        Plot(f.image, x, f.head.y - 2, f.pose.eyes == Eyes::Open || f.pose.eyes == Eyes::Wide ? kInk : kRedShade);
    }
    if (f.pose.eyes == Eyes::Crossed) DrawDotEyes(f, kInk);
    R(f, W(f) - 4, 4, 3, 1, kRedShade);
}

// ---- 39 Sunny: a sun for a head, rays all round, in an orange tee.
void SunnyBehind(Figure& f) {
    const float cx = f.head.x + f.head.w / 2.0f, cy = f.head.y + f.head.h / 2.0f;
    const int32_t turn = f.frame % 2;
    for (int32_t i = 0; i < 8; ++i) {
        const auto p = RegularPolygon(cx, cy, 5.6f, 8, 22.5f * turn)[i];
        Plot(f.image, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), kOrangeLight);
    }
}
void SunnyFace(Figure& f) {
    DrawDotEyes(f, kInk);
    P(f, 2, 4, kOrangeLight);  // cheeks and a smile
    if (PlainEyes(f)) R(f, 4, 5, 2, 1, kOrange);
}

// ---- 40 Deeno: a coral dinosaur with yellow back spikes, belly and a tail.
void DeenoBehind(Figure& f) {
    const int32_t y = f.torso.Bottom();
    Rect(f.image, f.torso.x - 2, y - 1, 2, 2, kRedLight);
    Plot(f.image, f.torso.x - 3, y - Flutter(f), kRedLight);
}
void DeenoOver(Figure& f) {
    P(f, 1, -1, kYellow), P(f, 3, -1, kYellow), P(f, 5, -1, kYellow);
    P(f, -1, 2, kYellow), P(f, -1, 4, kYellow);
    R(f, W(f) - 1, 3, 1, 3, kRedLight);  // the snout
    T(f, 2, 0, f.torso.w - 2, f.torso.h, kYellowLight);
}
void DeenoFace(Figure& f) {
    DrawDotEyes(f, kInk);
    R(f, 4, 5, W(f) - 4, 1, kRedShade);
    P(f, W(f) - 1, 4, kInk);
}

// ---- 41 McArmor: a silver knight's helm with a visor slit and a red
// plume, a red tabard.
void KnightOver(Figure& f) {
    R(f, 2, -1 + Flutter(f), 4, 1, kRed);
    R(f, 1, -2 + Flutter(f), 2, 1, kRed);
    P(f, 0, -1 + Flutter(f), kRedLight);
    T(f, 1, 0, f.torso.w - 2, f.torso.h, kRed);
    T(f, 2, 1, 2, 1, kYellow);
    R(f, 4, 4, 1, 2, kGrey);  // rivets of the visor
}
void KnightFace(Figure& f) {
    Rect(f.image, f.eyeBack - 1, f.eyeY, f.head.Right() - f.eyeBack + 2, 1, kInk);
    if (f.pose.eyes == Eyes::Crossed) DrawDotEyes(f, kInk);
}

// ---- 42 Tree: a round green canopy on a brown trunk.
void TreeOver(Figure& f) {
    R(f, -1, 1, W(f) + 2, H(f) - 3, kGreen);
    R(f, 1, -1, W(f) - 2, 1, kGreen);
    P(f, 2, 1, kGreenLight), P(f, 5, 0, kGreenLight), P(f, 1, 3, kGreenShade), P(f, 6, 4, kGreenShade);
    P(f, W(f) - 1, 1, kRed);  // an apple
}

// ---- 43 GoldenGoose: a golden goose, orange beak and feet, gold wings.
void GooseOver(Figure& f) {
    R(f, W(f), 3, 2, 2, kOrange);  // the beak
    P(f, W(f) + 1, 4, kOrangeLight);
    P(f, 2, -1, kYellowLight);
    T(f, 0, 0, 3, 2, kYellowLight);  // the folded wing
}

// ---- 44 MrGlitch: a figure torn by a bad signal: pink and teal halves,
// shifted rows and stray blocks that change every frame.
uint32_t Hash(uint32_t v) {
    v ^= v >> 16, v *= 0x7FEB352Du, v ^= v >> 15, v *= 0x846CA68Bu, v ^= v >> 16;
    return v;
}
void GlitchOver(Figure& f) {
    const uint32_t seed = Hash(static_cast<uint32_t>(f.anim) * 97u + static_cast<uint32_t>(f.frame) * 13u + 1u);
    // The front half's other channel.
    for (int32_t y = 0; y < H(f); ++y)
        for (int32_t x = W(f) / 2; x < W(f); ++x)
            if (Get(f.image, f.head.x + x, f.head.y + y) == kPink) P(f, x, y, kTeal);
    // Two rows of the figure slid sideways.
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t y = static_cast<int32_t>(Hash(seed + i) % 14u);
        const int32_t shift = (Hash(seed + i + 7) % 2u) ? 1 : -1;
        Pack::Image row(16, 1);
        for (int32_t x = 0; x < 16; ++x) row.Set(x, 0, Get(f.image, x, y));
        for (int32_t x = 0; x < 16; ++x) Plot(f.image, x, y, Get(row, x - shift, 0));
    }
    // Stray blocks.
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t h = Hash(seed * 31u + i);
        const uint32_t colours[] = {kTeal, kPink, kYellowLight, kWhite};
        Plot(f.image, 2 + h % 12u, 1 + (h >> 8) % 14u, colours[(h >> 16) % 4u]);
    }
}
void GlitchFace(Figure& f) {
    DrawDotEyes(f, kInk);
    if (PlainEyes(f)) Plot(f.image, f.eyeFront, f.eyeY, kWhite);
}

// ---- The table, by catalogue index.

constexpr HeadShape kRound = HeadShape::Round, kSquare = HeadShape::Square, kTall = HeadShape::Tall,
                    kBlob = HeadShape::Blob, kWide = HeadShape::Wide;

const Look kLooks[kCharacterCount] = {
    /* GeneralGinger */ {kOrange, kOrange, kOrange, kOrange, kRound, nullptr, GingerOver, GingerFace},
    /* Sakana */ {kBlue, kBlue, kBlue, kOrangeLight, kRound, SakanaBehind, SakanaOver, SakanaFace},
    /* Varaduv */ {kTeal, kViolet, kViolet, kVioletShade, kRound, VaraduvBehind, VaraduvOver, VaraduvFace},
    /* SheetMan */ {kPaper, kPaper, kPaper, kCharcoal, kBlob, nullptr, SheetOver, SheetFace, true},
    /* King */ {kSkin, kRed, kRed, kRedShade, kRound, nullptr, KingOver, KingFace},
    /* Nerd */ {kSkin, kGreen, kSkin, kBrown, kRound, nullptr, NerdOver, NerdFace},
    /* SelfInsert */ {kSkin, kCharcoal, kCharcoal, kBlueShade, kRound, nullptr, SelfOver, SelfFace},
    /* NinNin */ {kCharcoal, kCharcoal, kCharcoal, kCharcoal, kRound, nullptr, NinjaOver, nullptr},
    /* Wily */ {kSkin, kPaper, kPaper, kGrey, kRound, nullptr, WilyOver, WilyFace},
    /* BotBot */ {kSilver, kGrey, kSilver, kCharcoal, kSquare, nullptr, BotOver, BotFace},
    /* BlockOfWood */ {kOrangeLight, kOrangeLight, kBrown, kBrown, HeadShape::Block, nullptr, BlockOver, nullptr},
    /* Bakon */ {kRed, kRed, kRed, kRedShade, kTall, nullptr, BakonOver, nullptr},
    /* Monstar */ {kPink, kPink, kPink, kPink, kRound, nullptr, MonstarOver, MonstarFace},
    /* Kong */ {kBrownShade, kBrownShade, kBrownShade, kBrownShade, kWide, nullptr, KongOver, KongFace},
    /* CoderDog */ {kBrown, kGreen, kBrown, kBrownShade, kRound, nullptr, CoderOver, nullptr},
    /* MaxDog */ {kPaper, kPaper, kPaper, kPaper, kRound, nullptr, MaxOver, MaxFace},
    /* CheeseLord */ {kYellow, kViolet, kViolet, kVioletShade, kSquare, CheeseBehind, CheeseOver, CheeseFace},
    /* Speedy */ {kSkin, kBlue, kBlue, kBlue, kRound, SpeedyBehind, SpeedyOver, nullptr},
    /* Skelly */ {kPaper, kCharcoal, kPaper, kPaper, kRound, nullptr, SkellyOver, SkellyFace},
    /* Noct */ {kVioletShade, kVioletShade, kVioletShade, kOrange, kBlob, nullptr, NoctOver, NoctFace},
    /* Potatoman */ {kSkinShade, kSkinShade, kSkinShade, kBrown, kBlob, nullptr, PotatoOver, nullptr},
    /* Biker */ {kSkin, kCharcoal, kCharcoal, kBlueShade, kRound, nullptr, BikerOver, BikerFace},
    /* Dave */ {kSkin, kBlueShade, kSkin, kBrownShade, kRound, nullptr, DaveOver, DaveFace},
    /* ABottleOfWater */ {kBlueLight, kBlueLight, kBlueLight, kBlue, kTall, nullptr, BottleOver, BottleFace},
    /* BigMork */ {kGreen, kBrownShade, kGreen, kBrownShade, kWide, nullptr, MorkOver, MorkFace},
    /* Dribbler */ {kOrange, kViolet, kSkinShade, kViolet, kRound, nullptr, DribblerOver, nullptr},
    /* FreddyFrog */ {kGreen, kGreen, kGreen, kGreen, kWide, nullptr, FrogOver, FrogFace},
    /* Jerboa */ {kSkin, kSkin, kSkin, kSkin, kRound, JerboaBehind, JerboaOver, JerboaFace},
    /* MisterCottons */ {kSilver, kSilver, kSilver, kSilver, kRound, CatBehind, CatOver, CatFace},
    /* MoAye */ {kGrey, kGrey, kGrey, kCharcoal, kTall, nullptr, MoaiOver, MoaiFace},
    /* Merlion */ {kOrangeLight, kTeal, kTeal, kTeal, kRound, MerlionBehind, MerlionOver, MerlionFace},
    /* Pineapple */ {kYellow, kYellow, kYellow, kGreenShade, kBlob, nullptr, PineappleOver, nullptr},
    /* LeFluff */ {kPinkLight, kPinkLight, kPinkLight, kPinkLight, kRound, nullptr, FluffOver, nullptr},
    /* Lebooski */ {kSkin, kVioletLight, kVioletLight, kBlueShade, kRound, nullptr, DudeOver, DudeFace},
    /* Santa */ {kSkin, kRed, kRed, kCharcoal, kRound, nullptr, SantaOver, SantaFace},
    /* Clowny */ {kPaper, kPink, kPink, kPink, kRound, nullptr, ClownOver, ClownFace},
    /* TrunksGuy */ {kSkin, kSkin, kSkin, kBlue, kRound, nullptr, TrunksOver, TrunksFace},
    /* GoodBoi */ {kYellow, kYellow, kYellow, kYellow, kRound, nullptr, GoodBoiOver, GoodBoiFace},
    /* ChilliCrab */ {kRed, kRed, kRed, kRed, kRound, nullptr, CrabOver, CrabFace},
    /* Sunny */ {kYellow, kOrange, kYellow, kOrange, kRound, SunnyBehind, nullptr, SunnyFace},
    /* Deeno */ {kRedLight, kRedLight, kRedLight, kRedLight, kRound, DeenoBehind, DeenoOver, DeenoFace},
    /* McArmor */ {kSilver, kSilver, kSilver, kGrey, kSquare, nullptr, KnightOver, KnightFace},
    /* Tree */ {kGreen, kBrown, kBrown, kBrown, kRound, nullptr, TreeOver, nullptr},
    /* GoldenGoose */ {kYellow, kYellow, kYellow, kOrange, kRound, nullptr, GooseOver, nullptr},
    /* MrGlitch */ {kPink, kPink, kPink, kTeal, kRound, nullptr, GlitchOver, GlitchFace},
};

}  // namespace

const Look& LookOf(Character character) {
    const int32_t index = static_cast<int32_t>(character);
    return kLooks[index >= 0 && index < kCharacterCount ? index : 0];
}

}  // namespace art
