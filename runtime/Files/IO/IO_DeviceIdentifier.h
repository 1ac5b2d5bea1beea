// The device's identifier: a stable text per machine that does not reveal
// the machine id it is made from.
#pragma once

// 40 lower-case hexadecimal characters: the SHA-1 of the application key
// and the system's machine id; without a machine id, a random identifier
// made once and kept in the save area. $ZENTRIK_DEVICE_ID stands in for the
// machine id (tests act as another device with it). Made once per run.
const char* GetDeviceIdentifier();
// Forgets the identifier made, so the next call makes it again (tests).
void DeviceIdentifier_Reset();
