// The input layer's codes as the game's scripts name them: keys, gamepad
// buttons and axes, the primary pointer button and the hat bits.
#pragma once

inline constexpr double vk_anykey = 1;
inline constexpr double vk_backspace = 8;
inline constexpr double vk_tab = 9;
inline constexpr double vk_enter = 13;
inline constexpr double vk_escape = 27;
inline constexpr double vk_space = 32;
inline constexpr double vk_left = 37;
inline constexpr double vk_up = 38;
inline constexpr double vk_right = 39;
inline constexpr double vk_down = 40;
inline constexpr double vk_a = 65;  // ord("A")
inline constexpr double vk_d = 68;
inline constexpr double vk_s = 83;
inline constexpr double vk_w = 87;

inline constexpr double gp_face1 = 32769;  // A
inline constexpr double gp_face2 = 32770;  // B
inline constexpr double gp_face3 = 32771;  // X
inline constexpr double gp_face4 = 32772;  // Y
inline constexpr double gp_start = 32778;  // the menu button
inline constexpr double gp_padu = 32781;
inline constexpr double gp_padd = 32782;
inline constexpr double gp_padl = 32783;
inline constexpr double gp_padr = 32784;
inline constexpr double gp_axislh = 32785;  // left stick, right positive
inline constexpr double gp_axislv = 32786;  // left stick, down positive

inline constexpr double mb_left = 1;  // the primary pointer button, held by a touch

// Hat bits of a gamepad's hat value.
inline constexpr int32_t kHatUp = 1;
inline constexpr int32_t kHatRight = 2;
inline constexpr int32_t kHatDown = 4;
inline constexpr int32_t kHatLeft = 8;
