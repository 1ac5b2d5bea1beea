// Keyboard sources: hardware keys mapped to engine key codes, and the
// on-screen keyboard's status and the entries its built-ins call.
#pragma once
#include <cstdint>

// Maps a keyboard usage (USB HID) and the first character the key typed (0
// for none) to an engine key code and character. False when the key makes
// no event (no table entry and no character).
bool Key_FromPlatformKey(int32_t usage, uint32_t chars, int32_t* key, uint32_t* character);
// The on-screen keyboard goes back to hidden (tests, and a new window).
void Keyboard_Reset();

// The on-screen keyboard.
void Keyboard_Toggle(int32_t show, int32_t keyboardType, int32_t returnKey, int32_t capitalisation, bool predictive,
                     const uint32_t* codePoints, int32_t count);
bool Keyboard_GetStatus();
int32_t Keyboard_GetHeight();
void Keyboard_SetUISet(const char* text);
