// The script language's keyword values that the kit does not name, for the
// game's compiled code and the tweening library alike.
#pragma once

// noone: the value of "no instance" (a member not made yet, a parent-less
// element's parent, a message without parameters).
inline constexpr double noone = -4;
