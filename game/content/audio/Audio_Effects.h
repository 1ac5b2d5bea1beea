// The game's sound effects, each a 44.1 kHz mono 16-bit WAV image made by
// code. The level of each is set for the gains the effect manager plays it
// at, so that a sound played twice at once, or above gain 1, still does not
// clip. Variants of one role take a number: 0 is the first.
#pragma once
#include <cstdint>
#include <vector>

namespace sfx {

using Wav = std::vector<uint8_t>;

// Play.
Wav Jump(int variant);      // 0..3
Wav Land(int variant);      // 0..2
Wav JumpOver(int step);     // 0..4, rising
Wav Pickup(int step);       // 0..6, rising
Wav Score(int variant);     // 0..3, a scored saw
Wav ScoreSingle();
Wav ScoreDouble();
Wav ScoreMulti();
Wav PlayerHit();
Wav DeathThrow();
Wav PhantomGone();
Wav HypeReady();
Wav HypeStart();
Wav HypeShimmer();
Wav CoolDown();
Wav BarrageClear();
Wav LowTime();
Wav TimeUpHit();
Wav TimeUpHorn();
Wav StepDone();
Wav Silence();  // 0.1 s

// Screens and menus.
Wav Title();
Wav StartCue();
Wav Press();
Wav Back();
Wav Highlight();
Wav PageTurn();
Wav SelectOpen();
Wav ScreenOpen();
Wav Confirm();
Wav Checkbox();
Wav UnlockOpen();
Wav UnlockCount();
Wav CapsuleMove();
Wav Gachapon();
Wav Unlocked();

}  // namespace sfx
