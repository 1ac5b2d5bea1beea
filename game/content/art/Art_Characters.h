// The characters' art: each of the 45 characters in eight animations, drawn
// from one figure (head, body, arms, legs posed per frame) in the
// character's two colours with the feature its name suggests, plus the art
// round them (the preview overlay, the mode panels' running figures, the
// menu mascots).
#pragma once
#include "Pack_Image.h"

#include <cstdint>
#include <functional>

namespace art {

// The characters by catalogue index.
enum class Character : int32_t {
    GeneralGinger, Sakana, Varaduv, SheetMan, King, Nerd, SelfInsert, NinNin, Wily, BotBot,
    BlockOfWood, Bakon, Monstar, Kong, CoderDog, MaxDog, CheeseLord, Speedy, Skelly, Noct,
    Potatoman, Biker, Dave, ABottleOfWater, BigMork, Dribbler, FreddyFrog, Jerboa, MisterCottons, MoAye,
    Merlion, Pineapple, LeFluff, Lebooski, Santa, Clowny, TrunksGuy, GoodBoi, ChilliCrab, Sunny,
    Deeno, McArmor, Tree, GoldenGoose, MrGlitch,
};
inline constexpr int32_t kCharacterCount = 45;

// The animations every character has, with their frame counts.
enum class CharacterAnim : int32_t { Idle, Run, Jump, Fall, Land, LandRun, Dead, DoubleJump };
int32_t CharacterFrames(CharacterAnim anim);

// The character's sprite: a 16 x 16 figure standing on the bottom row,
// facing right (Dead centred, DoubleJump a forward roll). White draws it as
// white and greys, for the code to tint.
void PaintCharacter(Pack::Image& image, Character character, CharacterAnim anim, int32_t frame, bool white = false);
// PaintCharacter bound to one character and animation, for a content entry.
std::function<void(Pack::Image&, int32_t)> CharacterPainter(Character character, CharacterAnim anim,
                                                            bool white = false);

// The preview overlay: a white spotlight frame with a glint round a 16 x 16
// figure, its origin at the figure's feet.
void PaintPreviewOverlay(Pack::Image& image, int32_t frame);
// The mode panels' running figures: the classic runner (the default
// character) and the phantom runner (a pale ghost of it).
void PaintClassicRunner(Pack::Image& image, int32_t frame);
void PaintPhantomRunner(Pack::Image& image, int32_t frame);
// The mascots, three times finer than the play art: the menu's Varaduv and
// the leaderboard's King.
void PaintMascotVaraduv(Pack::Image& image, int32_t frame);
void PaintMascotKing(Pack::Image& image, int32_t frame);

}  // namespace art
