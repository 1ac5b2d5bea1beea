// The device's identifier: a stable text per machine and game that does not
// reveal the machine id it is made from, nor link one player across games.
#pragma once

// 40 lower-case hexadecimal characters: the HMAC-SHA256 (its first 20 bytes)
// of the system's machine id keyed by the application key and the game's id
// and GUID; without a machine id, a random identifier made once and kept in
// the game's save area. $ZENTRIK_DEVICE_ID stands in for the machine id
// (tests act as another device with it). Made again when the game changes.
const char* GetDeviceIdentifier();
// Forgets the identifier made, so the next call makes it again (tests).
void DeviceIdentifier_Reset();
