// What the customisation units offer the rest of the game: the saw-blade
// preview and its die and ring, the gachapon machine, and the saw-blade
// selection and unlock screens, the not-enough-tickets prompt and the
// new-mode announcements, all struct types made with `new`.
#pragma once
#include "Code/ZK_Kit.h"

// Elements.
ZK_DECLARE_SCRIPT(GachaponMachine);
ZK_DECLARE_SCRIPT(Dice);
ZK_DECLARE_SCRIPT(MultiSawbladeDisplay);
ZK_DECLARE_SCRIPT(SawbladeDisplay);
// Screens.
ZK_DECLARE_SCRIPT(VudirivuDelectState);
ZK_DECLARE_SCRIPT(SawbladeUnlockState);
ZK_DECLARE_SCRIPT(NotEnoughTicketsState);
ZK_DECLARE_SCRIPT(NewModeUnlockState);
ZK_DECLARE_SCRIPT(PhantomModeUnlockState);

namespace customisation {

// The stacked-slice pictures' dark outline: its colour and the eight
// offsets, in drawing order, that the surface is drawn at.
inline constexpr double kOutlineColour = 0x1A1A1A;
inline constexpr double kOutlineOffsets[8][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};

}  // namespace customisation
