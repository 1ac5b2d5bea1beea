// Keyboard sources: hardware keys mapped to engine key codes, and the
// on-screen keyboard's status (Function/Function_Interaction.h declares the
// keyboard entries the built-ins call).
#pragma once
#include <cstdint>

// Maps a keyboard usage (USB HID) and the first character the key typed (0
// for none) to an engine key code and character. False when the key makes
// no event (no table entry and no character).
bool Key_FromPlatformKey(int32_t usage, uint32_t chars, int32_t* key, uint32_t* character);
// The on-screen keyboard goes back to hidden (tests, and a new window).
void Keyboard_Reset();
