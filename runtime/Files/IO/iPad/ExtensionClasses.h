// What the extension classes offer beside their methods: the values they
// derive from script numbers, the orientation mask of the application
// delegate, and the local Game Center service's settings.
#pragma once
#include <cstdint>

class ExtensionObject;

// What TapticEngine_isSupported answers: 0 (no haptics), or the whole number
// ZENTRIK_HAPTICS gives when it is 1 or 2 (a test setting standing for the
// device's level; 2 is full support, any other value answers 0).
int32_t TapticEngine_SupportLevel();
// The impact style asked for: 0 light, 1 medium, 2 heavy by the number
// truncated; any other number keeps the default, medium.
int32_t TapticEngine_ImpactStyle(double style);
// The notification asked for: 0 success, 1 warning, 2 error; -1 for others.
int32_t TapticEngine_NotificationType(double type);
// The style of the impact generator a TapticEngine object holds; -1 for none.
int32_t TapticEngine_HeldImpactStyle(ExtensionObject* engine);

// The interface orientations the application allows on a device of that
// idiom: portrait only (2) on a phone (idiom 0), the two landscape
// orientations (24) on every other.
uint32_t DeviceOrientationAppDelegate_SupportedOrientations(int32_t idiom);
