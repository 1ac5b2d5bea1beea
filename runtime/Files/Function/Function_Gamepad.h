// The gamepad built-ins: connection, descriptions, counts, buttons and axes
// through the engine's constants, thresholds, dead zones, vibration, options
// and the controller-mapping built-ins.
#pragma once

// Registers the built-ins, then loads the start-up controller mappings.
void Gamepad_RegisterBuiltins();
